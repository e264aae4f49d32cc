// TFormattingForm's external programs: the custom script tool of the pipeline, which the
// dialog waits for, and the user tools, which run on their own and hand their output file back.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "actions/formatting/formatting_form.h"
#include "actions/formatting/tool_arguments.h"
#include "actions/text_placeholders.h"
#include "platform/desktop/message_box.h"
#include "platform/os/code_page.h"
#include "util/kv_text.h"
#include "util/kv_text_file.h"

namespace formatting {
namespace {

// Both kinds of run use these two names in the config folder, so a run has to clear or overwrite
// what an earlier one left before it starts its program.
constexpr const char* kInFileName = "tmpin.txt";
constexpr const char* kOutFileName = "tmpout.txt";
constexpr const char* kDirective = "$$$QVN:";
// The input and output modes are compared directly with the item indexes of the two combo boxes,
// so these values must keep the order of the items there.
constexpr int kInputFile = 0;
constexpr int kInputStdin = 1;
enum OutputMode { kOutFile = 0, kOutInFile = 1, kOutStdout = 2, kOutIgnore = 3 };

// The result of the removal is ignored, so a file that does not exist is no error. Paths are held
// in code page 1252 and converted to UTF-8 for the system call.
void DeleteIfPresent(const std::string& path) { std::remove(os::Cp1252ToUtf8(path).c_str()); }

// The file's modification time in nanoseconds, or -1 when it has none.
std::int64_t ModificationTime(const std::string& path) {
  struct stat info {};
  if (stat(os::Cp1252ToUtf8(path).c_str(), &info) != 0) return -1;
  // Two seconds and 5 nanoseconds give 2000000005, so two writes within the same second can still
  // be told apart where the file system records it.
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

std::string FolderOf(const std::string& path) {
  // The slash stays on the folder: "/cfg/tmpin.txt" gives "/cfg/", and a bare file name gives an
  // empty string.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ShowError(const std::string& text) {
  desktop::ShowMessageBox(text, "Quillvane", desktop::MessageBoxButtons::kOk);
}

}  // namespace

std::string TFormattingForm::ExpandToolMacros(const std::string& text, const std::string& in_file,
                                              const std::string& out_file, const std::string& folder,
                                              const std::string& clip_text) const {
  // The shortest macros, "%date%" and "%time%", have six characters, so a text this short cannot
  // hold one.
  if (text.size() < 4) return text;
  const auto [date, time] = actions::CurrentDateAndTimeTexts();
  // The host is asked for the custom date only when the text mentions it; the other values are
  // gathered on every call that gets this far.
  const std::pair<const char*, std::string> values[] = {
      {"%datetime%", date + " , " + time},
      {"%date%", date},
      {"%time%", time},
      {"%customdate%", text.find("%customdate%") != std::string::npos ? host_.GetCustomDateText() : ""},
      {"%infile%", in_file},
      {"%outfile%", out_file},
      {"%workingdir%", FolderOf(in_file)},
      // The tools list offers it as the folder of the temporary in and out files.
      {"%tmpdir%", FolderOf(in_file)},
      {"%appdir%", host_.GetAppDirectory()},
      {"%tooldir%", GetToolsDirectory()},
      {"%cliptext%", clip_text},
  };
  (void)folder;
  std::string result = text;
  // The macros are replaced one after another in the same string, so a value put in early is
  // itself searched for the macros further down the table. "%cliptext%" stands last so that macro
  // names inside the user's own text are not expanded by the other entries.
  for (const auto& [macro, value] : values) Kvb_ReplaceAll(result, macro, value);
  return result;
}

// A tool reports a failure or a cancellation by starting its output with the marker; only the
// first line is then read. "$$$QVN:ERROR no file" becomes a failure whose message ends in " no
// file". Output that does not start with the marker returns the directive with its defaults.
ToolDirective TFormattingForm::ProcessToolOutputDirectives(const std::string& result) {
  ToolDirective directive;
  const std::size_t prefix = std::char_traits<char>::length(kDirective);
  if (result.size() < prefix || result.compare(0, prefix, kDirective) != 0) return directive;
  const std::string line = util::TrimSpaceAndControls(std::string_view(result).substr(0, result.find('\n')));
  // substr throws when its start lies past the end, so the start is capped at the length of the
  // trimmed line.
  const std::string said = line.substr(std::min(prefix, line.size()));
  if (said.rfind("ERROR", 0) == 0) {
    directive.success = false;
    directive.error = "Tool Reports Error: " + said.substr(5);
  } else if (said.rfind("CANCEL", 0) == 0) {
    // Cancelling does not touch the success flag, so the caller has to look at both.
    directive.cancelled = true;
  } else {
    // An unknown word counts as a failure, which keeps a mistyped directive from being taken for
    // formatted text.
    directive.success = false;
    directive.error = "Unknown return tool directive: " + said;
  }
  return directive;
}

ToolRunResult TFormattingForm::RunCustomTool(const std::string& text) {
  // Without a tool path the step passes the text through and reports success, so the pipeline goes
  // on.
  if (LabeledEditToolPath.Text().empty()) return ToolRunResult{true, false, text};
  return DoRunToolExeOnTextAndWait(LabeledEditToolPath.Text(), LabeledEditToolArgs.Text(), "", text,
                                   CheckBoxRunToolHidden.Checked());
}

void TFormattingForm::ReplaceRunner() {
  // The timer stops before the old runner goes, so a time limit set for the earlier run cannot
  // strike the new one.
  TimerToolKiller.SetEnabled(false);
  runner_.reset();
  runner_ = std::make_unique<actions::TPimAppRunner>(Loop());
}

// Each line gets its line feed back here, which is why the collected text ends in one that the
// reader takes off again. The buffer is shared with the waiting run, hence the lock.
void TFormattingForm::AppendToolLine(const std::string& line) {
  if (line.rfind("Terminating on signal SIGHUP", 0) == 0) return;
  std::lock_guard<std::mutex> lock(tool_output_mutex_);
  tool_output_ += line;
  tool_output_ += '\n';
}

// The result starts out as a failure holding the input text, and the text is replaced only after a
// successful run that was not cancelled, so the caller otherwise gets its own text back. Once
// tool_running_ is set, every way out must clear it, or later runs are refused.
ToolRunResult TFormattingForm::DoRunToolExeOnTextAndWait(const std::string& program,
                                                         const std::string& arguments, std::string folder,
                                                         const std::string& text, bool hidden) {
  ToolRunResult run{false, false, text};
  // A run still marked as active gets half a second and one round of messages to end before the
  // new one is refused.
  if (tool_running_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Loop().ProcessMessages();
    if (tool_running_) {
      host_.Beep();
      ShowError("ERROR: Previously launched tool is still running. Close that process before continuing.");
      return run;
    }
  }
  tool_running_ = true;
  const std::string in_file = MakeConfigPath(kInFileName);
  const std::string out_file = MakeConfigPath(kOutFileName);
  // Leftovers go first, so an output file found after the run cannot be the previous tool's.
  DeleteIfPresent(in_file);
  DeleteIfPresent(out_file);
  if (folder.empty()) folder = FolderOf(in_file);

  const int input_mode = ComboBoxToolio_Input.ItemIndex();
  const int output_mode = ComboBoxToolio_Output.ItemIndex();
  std::string written;
  std::int64_t written_time = -1;
  if (input_mode == kInputFile) {
    if (!Kvb_SaveTextFile(text, in_file)) {
      host_.Beep();
      ShowError("ERROR: Could not save input file.");
      tool_running_ = false;
      return run;
    }
    written_time = ModificationTime(in_file);
    // The input is read back from disk so that the later comparison sets two loaded texts against
    // each other; anything the save and load functions change does not then look like the tool's
    // work.
    Kvb_LoadTextFile(written, in_file);
  }
  SetStatusText("Running custom tool: " + program + "..");

  const auto expand = [&](const std::string& part) { return ExpandToolMacros(part, in_file, out_file, folder, text); };
  const std::string expanded_program = expand(program);
  const std::string expanded_arguments = ExpandArgumentsOneByOne(arguments, expand);
  const std::string expanded_folder = expand(folder);
  {
    std::lock_guard<std::mutex> lock(tool_output_mutex_);
    tool_output_.clear();
  }

  ReplaceRunner();
  // One switch covers both directions, so feeding the input or reading the output is enough to
  // turn it on.
  runner_->SetRedirectStdio(input_mode == kInputStdin || output_mode == kOutStdout);
  runner_->SetWindowShowState(hidden ? actions::TPAR_WindowState::ShowWindow_Hidden
                                     : actions::TPAR_WindowState::ShowWindow_Minimized);
  runner_->SetSendInputToOutput(false);
  runner_->SetSleepTime(50);
  runner_->SetTempDir(host_.GetConfigFolder());
  runner_->SetOnProcessLineV2([this](const std::string& line) { AppendToolLine(line); });
  tool_killed_ = false;
  runner_->SetAppName(expanded_program);
  runner_->SetComlineArgs(expanded_arguments);
  runner_->SetCurrentDir(expanded_folder);
  if (input_mode == kInputStdin) {
    runner_->RunWithInput(text, "");
  } else {
    // The results are read right below, so this call has to wait for the tool. A user tool passes
    // true instead and learns of the end through a callback.
    runner_->Run("", false);
  }

  std::string error;
  std::optional<std::string> output;
  // From here an empty optional means that the run failed and error says why, while an empty
  // string is a valid output.
  if (runner_->roAnyErrors()) {
    error = runner_->roErrorStrings();
  } else if (output_mode == kOutFile) {
    std::string read;
    if (Kvb_LoadTextFile(read, out_file)) {
      output = std::move(read);
    } else {
      error = "Error reading output file " + out_file + " after tool run: " + program + " with params " + arguments;
    }
  } else if (output_mode == kOutInFile) {
    std::string read;
    const bool loaded = Kvb_LoadTextFile(read, in_file);
    // The file counts as untouched only when both its text and its time are the same, so a tool
    // that writes back identical text still passes by the newer time. With standard input the file
    // was deleted and never written, so the tool has to create it.
    if (!loaded || (read == written && ModificationTime(in_file) == written_time)) {
      error = "Error RE-reading input file " + in_file +
              " (for tool output, see tool config) -- nothing changed in file --  after tool run: " + program +
              " with params " + arguments;
    } else {
      output = std::move(read);
    }
  } else if (output_mode == kOutStdout) {
    std::lock_guard<std::mutex> lock(tool_output_mutex_);
    output = tool_output_;
  } else {
    output = std::string();
  }

  bool success = false;
  if (output) {
    // One line break at most is taken off: "a\r\n" becomes "a", while "a\r\n\r\n" becomes "a\r\n".
    if (!output->empty() && output->back() == '\n') output->pop_back();
    if (!output->empty() && output->back() == '\r') output->pop_back();
    const ToolDirective directive = ProcessToolOutputDirectives(*output);
    success = directive.success;
    run.cancelled = directive.cancelled;
    error = directive.error;
    if (run.cancelled) {
      SetStatusText("Custom tool invocation canceled.");
    } else if (success) {
      SetStatusText("Custom tool finished successfully.");
    }
  }
  run.success = success;
  if (success && !run.cancelled) run.text = *output;
  if (!success) {
    host_.Beep();
    SetStatusText("Error running custom script tool: " + program + " with params " + arguments);
    ShowError("Error running custom script tool, errors:" + error);
  }
  tool_running_ = false;
  return run;
}

// Returns while the tool may still be running. The new text reaches working_text_ later, through
// FinishUserToolRun on the GUI thread.
void TFormattingForm::RunUserToolOnText(const std::string& program, const std::string& parameters,
                                        std::string folder) {
  const std::string in_file = MakeConfigPath(kInFileName);
  const std::string out_file = MakeConfigPath(kOutFileName);
  if (folder.empty()) folder = FolderOf(in_file);
  Kvb_SaveTextFile(working_text_, in_file);
  DeleteIfPresent(out_file);
  const auto expand = [&](const std::string& part) {
    return ExpandToolMacros(part, in_file, out_file, folder, working_text_);
  };
  const std::string expanded_program = expand(program);
  const std::string expanded_arguments = ExpandArgumentsOneByOne(parameters, expand);
  const std::string expanded_folder = expand(folder);
  ReplaceRunner();
  runner_->SetRedirectStdio(false);
  runner_->SetWindowShowState(actions::TPAR_WindowState::ShowWindow_Normal);
  // The end arrives on the runner's worker thread; the files and the preview are the GUI
  // thread's, so the post-run step is posted there.
  actions::TPimAppRunner* runner = runner_.get();
  runner_->SetOnProcessExits([this, runner] {
    Loop().Post([this, runner] {
      if (runner_.get() != runner) return;  // a later run replaced it
      FinishUserToolRun(!runner->roAnyErrors() && !tool_killed_);
    });
  });
  tool_killed_ = false;
  runner_->SetAppName(expanded_program);
  runner_->SetComlineArgs(expanded_arguments);
  runner_->SetCurrentDir(expanded_folder);
  // The time limit applies to user tools; DoRunToolExeOnTextAndWait leaves the timer off after
  // ReplaceRunner.
  TimerToolKiller.SetEnabled(true);
  if (!runner_->Run("", true)) {
    // A tool that did not start is finished at once as a failure, which also removes the temporary
    // files.
    TimerToolKiller.SetEnabled(false);
    FinishUserToolRun(false);
  }
}

// The output file is tried first and the input file second, so a tool that edits its input in
// place works too. A failed run leaves working_text_ alone, and the temporary files go in either
// case.
void TFormattingForm::FinishUserToolRun(bool success) {
  host_.Beep();
  const std::string in_file = MakeConfigPath(kInFileName);
  const std::string out_file = MakeConfigPath(kOutFileName);
  if (success) {
    std::string read;
    if (Kvb_LoadTextFile(read, out_file) || Kvb_LoadTextFile(read, in_file)) {
      working_text_ = std::move(read);
      RefreshDialog(false);
    } else {
      host_.Beep();
      SetStatusText("Failed to run custom script tool (" + (runner_ ? runner_->AppName() : std::string()) + ").");
    }
  }
  DeleteIfPresent(in_file);
  DeleteIfPresent(out_file);
}

void TFormattingForm::TimerToolKillerTimer() {
  // Message handling below could fire the timer again, so it is switched off first. The killed
  // flag is set before the request because the posted end of the run may be handled inside this
  // loop and must then count as a failure.
  TimerToolKiller.SetEnabled(false);
  tool_killed_ = true;
  if (!runner_) return;
  runner_->Core().RequestKill();
  while (runner_->roIsRunning()) {
    Loop().ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void TFormattingForm::ButtonBrowseForToolClick() {
  const std::string current = LabeledEditToolPath.Text();
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kOpen;
  request.title = "Browse for your tool executable or script file";
  request.filter = "all files (exe,py,perl,etc.) |*.*";
  request.file_name = current;
  // The dialog opens beside the present tool, or in the tools folder when none is set.
  request.initial_dir = current.empty() ? GetToolsDirectory() : FolderOf(current);
  if (const std::optional<std::string> chosen = host_.ChooseFile(request)) LabeledEditToolPath.SetText(*chosen);
}

}  // namespace formatting
