// The system's printers as the program uses them: the installed printers and the current one,
// the printer dialog, printing a plain text as one job, and the preview of an image file from
// which the user prints. Texts and names are Windows-1252. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// The font a text job is printed in.
struct PrintFont {
  std::string name = "Courier New";
  int size_pt = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint32_t color = 0;  // 0x00BBGGRR
  bool operator==(const PrintFont&) const = default;
};

// What became of a text job: sent, or why not (for the user, Windows-1252).
struct PrintResult {
  bool printed = true;
  std::string reason;
};

class Printing {
 public:
  virtual ~Printing() = default;

  // The installed printers' names, in the system's order.
  virtual std::vector<std::string> PrinterNames() = 0;
  // The current printer's position in PrinterNames, -1 when there is none.
  virtual int CurrentPrinter() = 0;
  // Requires: 0 <= index < PrinterNames().size().
  virtual void SetCurrentPrinter(int index) = 0;
  // The printer dialog, modal; true when the user confirmed (the choice is then current).
  virtual bool ShowPrinterDialog() = 0;
  // Prints the text on the current printer as one job named job_title. A job that cannot start
  // (no printer, a file that cannot be written) says why and leaves the printer usable.
  virtual PrintResult PrintText(const std::string& job_title, const std::string& text,
                         const PrintFont& font) = 0;
  // The print preview of an image file (its first image), modal; the user prints or cancels
  // there. Nothing for a file that cannot be read.
  virtual void PreviewImage(const std::string& file, const std::string& task_name,
                            const std::string& caption) = 0;
};

}  // namespace desktop
