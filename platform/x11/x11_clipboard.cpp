/*
 * Offers a clipboard that is opened, read or written and closed, on top of the X CLIPBOARD
 * selection. Within a session, reads come from owned when this client holds the selection or has
 * written or emptied; otherwise they go to the other owner through Snapshot, Fetch and Convert.
 * Close claims the selection for what was written, and from then on HandleEvent answers requests,
 * converting on demand and sending large data in pieces. Reads wait in WaitFor, which goes on
 * handling unrelated events, so requests are served and state can change in the middle of a read.
 */
#include "x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/classlib/packed_dib.h"
#include "platform/desktop/clipboard_formats.h"
#include "x11_client_process.h"
#include "x11_clipboard_formats.h"
#include "x11_connection.h"
#include "x11_connection_watch.h"
#include "x11_free.h"

namespace x11 {
namespace {

using Clock = std::chrono::steady_clock;

// How long an owner may take to answer one conversion or one INCR piece.
constexpr std::chrono::milliseconds kAnswerTimeout{3000};
constexpr std::size_t kMaxIncrChunkBytes = 1 << 20;

// Whether the server time is not later than since, on the server's 32-bit millisecond clock,
// which wraps; CurrentTime for either is no time, and then nothing counts as earlier.
bool NotLater(Time time, Time since) {
  if (time == CurrentTime || since == CurrentTime) return false;
  // Unsigned subtraction keeps the order across the wrap: 0xFFFFFFF0 against 0x10 gives
  // 0xFFFFFFE0, in the upper half, so the first time counts as 0x20 milliseconds earlier. The
  // answer holds for times less than 2^31 milliseconds, about 24.8 days, apart.
  const auto ahead = static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(since);
  return ahead == 0 || ahead >= 0x80000000u;
}

bool IsTextFormat(desktop::ClipboardFormat format) {
  return format == desktop::kCfText || format == desktop::kCfUnicodeText;
}

bool IsImageFormat(desktop::ClipboardFormat format) {
  return format == desktop::kCfDib || format == desktop::kCfDibV5;
}

// An outgoing INCR transfer: the next piece goes when the requestor deletes the property.
struct Transfer {
  Window requestor = None;
  XID client = None;  // the requestor's client
  Atom property = None;
  Atom type = None;
  // Shared with the served cache, so the bytes stay alive when SetData clears that cache while the
  // transfer runs.
  std::shared_ptr<const Bytes> data;
  // Bytes already written to the property; it equals the data's size when only the empty closing
  // piece is left.
  std::size_t offset = 0;
};

}  // namespace

struct X11Clipboard::State {
  State(const std::string& display_name, desktop::ClipboardFormatRegistry& registry_in,
        classlib::MessageLoop& loop_in)
      : connection(display_name), registry(registry_in), loop(loop_in) {}

  Connection connection;
  desktop::ClipboardFormatRegistry& registry;
  classlib::MessageLoop& loop;
  // This window is not mapped. It requests conversions, owns the selection and receives the
  // property events that announce INCR pieces and the server's time.
  Window window = None;
  int xfixes_event_base = 0;
  Atom clipboard = None, targets = None, timestamp = None, incr = None, multiple = None;
  Atom utf8 = None, property = None, time_property = None;
  // Requests for what this client serves arrive while the program idles.
  std::unique_ptr<ConnectionWatch> watch;
  ChangeHandler on_change;
  // The server's time when the change handler was given; CurrentTime when unknown.
  Time watching_since = CurrentTime;
  // The server's time as this client began, and when another client last took the selection.
  Time created_at = CurrentTime;
  Time taken_by_other_at = CurrentTime;
  std::function<void()> on_holder_gone;
  std::function<bool()> views_own;
  // The largest data written to a property in one go, and the size of an INCR piece; set once in
  // the constructor from the server's request limit.
  std::size_t chunk_bytes = 0;
  std::uint64_t reads_served = 0;
  // Grows with every CLIPBOARD request, TARGETS and refused ones included, and with every INCR
  // piece asked for; reads_served grows only when a target's data has been handed over whole.
  std::uint64_t requests_seen = 0;
  // The same counts by the requesting client (its resource-id base; None for one the server
  // could not name): at most one entry per client slot of the server.
  struct ClientCounts {
    std::uint64_t reads = 0;
    std::uint64_t requests = 0;
  };
  std::map<XID, ClientCounts> by_client;
  // The window last asked about and its client, which stays its client while the window lives.
  std::optional<std::pair<Window, std::optional<XID>>> asked_client;

  // Empty, SetData, EnumFormats, GetData and Close throw while this is false.
  bool open = false;
  // Set once the session has emptied or written: reads then come from owned, and Close claims the
  // selection.
  bool emptied = false;
  // What this client owns and serves.
  bool owner = false;
  Time owned_since = CurrentTime;
  std::vector<std::pair<desktop::ClipboardFormat, Bytes>> owned;
  // Filled by ServedBytes at the first request for a target. It must be cleared whenever owned
  // changes, as SetData and Disown do.
  std::map<Atom, std::pair<Atom, std::shared_ptr<const Bytes>>> served;  // target: type, bytes
  std::vector<Transfer> transfers;
  // What the last EnumFormats found with another owner: each format's targets, best first.
  std::vector<desktop::ClipboardFormat> formats;
  std::map<desktop::ClipboardFormat, std::vector<Atom>> sources;
  // What each target gave while the clipboard is open: one conversion per target, however
  // many formats come from it (both text formats from UTF8_STRING), and a failed one is not
  // waited for twice.
  struct Fetched {
    std::optional<std::pair<Atom, Bytes>> reply;
    bool too_large = false;
    std::uint64_t max_bytes = 0;
  };
  std::map<Atom, Fetched> fetched;

  Display* display() const { return connection.display(); }
  Atom Intern(const std::string& name) const { return connection.Intern(name.c_str()); }
  std::string NameOf(Atom atom) const;

  void HandleEvent(XEvent& event);
  // Waits for an event that matches; the others are handled as they come.
  std::optional<XEvent> WaitFor(const std::function<bool(const XEvent&)>& matches);
  Time ServerTime();

  // Reading from another owner.
  std::optional<std::pair<Atom, Bytes>> Convert(Atom target, std::uint64_t max_bytes,
                                                bool& too_large);
  const std::optional<std::pair<Atom, Bytes>>& Fetch(Atom target, std::uint64_t max_bytes,
                                                     bool& too_large);
  std::vector<Atom> OwnerTargets();
  void Snapshot();
  desktop::ClipboardData ReadFormat(desktop::ClipboardFormat format, std::uint64_t max_bytes);

  // Serving.
  const Bytes* Owned(desktop::ClipboardFormat format) const;
  std::vector<Atom> ServedTargets() const;
  std::optional<std::pair<Atom, std::shared_ptr<const Bytes>>> ServedBytes(Atom target);
  void Serve(const XSelectionRequestEvent& request, XID client);
  bool ServeTarget(Window requestor, XID client, Atom property, Atom target);
  void CountRequest(XID client);
  void CountRead(XID client);
  // The counts of the window's client; nothing when the server cannot name it.
  std::optional<ClientCounts> CountsOfClientOf(Window window);
  void ContinueTransfer(const XPropertyEvent& event);
  void Disown();
};

std::string X11Clipboard::State::NameOf(Atom atom) const {
  const std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display(), atom));
  return name ? std::string(name.get()) : std::string();
}

X11Clipboard::X11Clipboard(const std::string& display_name,
                           desktop::ClipboardFormatRegistry& registry, classlib::MessageLoop& loop)
    : state_(std::make_unique<State>(display_name, registry, loop)) {
  State& s = *state_;
  Display* display = s.display();
  int error_base = 0;
  if (!XFixesQueryExtension(display, &s.xfixes_event_base, &error_base)) {
    throw std::runtime_error("The X server has no XFixes extension: the clipboard cannot be watched");
  }
  XSetWindowAttributes attributes{};
  // ServerTime and INCR reads both wait for PropertyNotify on this window and would time out
  // without this mask.
  attributes.event_mask = PropertyChangeMask;
  s.window = XCreateWindow(display, s.connection.root(), -10, -10, 1, 1, 0, CopyFromParent,
                           InputOnly, CopyFromParent, CWEventMask, &attributes);
  s.clipboard = s.Intern("CLIPBOARD");
  s.targets = s.Intern("TARGETS");
  s.timestamp = s.Intern("TIMESTAMP");
  s.incr = s.Intern("INCR");
  s.multiple = s.Intern("MULTIPLE");
  s.utf8 = s.Intern("UTF8_STRING");
  s.property = s.Intern("_QVN_SELECTION");
  s.time_property = s.Intern("_QVN_TIME");
  // Asks for new owners and also for an owner's window or connection going away; the last two can
  // leave the clipboard without a holder, which is what on_holder_gone reports.
  XFixesSelectSelectionInput(display, s.window, s.clipboard,
                             XFixesSetSelectionOwnerNotifyMask |
                                 XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  // XExtendedMaxRequestSize gives 0 without the big-requests extension, so the larger value is
  // taken. Both count units of 4 bytes: 65535 units give 65535 * 4 - 1024 = 261116 bytes, the 1024
  // leaving room for the request's own fields.
  const long max_request = std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display));
  s.chunk_bytes = std::min<std::size_t>(kMaxIncrChunkBytes,
                                        static_cast<std::size_t>(max_request) * 4 - 1024);
  s.watch = std::make_unique<ConnectionWatch>(display, loop, [this] { ProcessEvents(); });
  // Needs the window, its event mask and time_property from above; other events that arrive during
  // the wait are handled too, so the state must be complete by now.
  s.created_at = s.ServerTime();
}

X11Clipboard::~X11Clipboard() {
  // Removed first, so that the loop stops calling ProcessEvents on a clipboard that is going away.
  state_->watch.reset();
  // When its owner window is destroyed, the server leaves the selection without an owner.
  XDestroyWindow(state_->display(), state_->window);
  XFlush(state_->display());
}

void X11Clipboard::SetChangeHandler(ChangeHandler handler) {
  State& s = *state_;
  s.on_change = std::move(handler);
  // The handler is stored before the wait, so a change that arrives during it is posted as well;
  // that change is judged only on delivery, and so against the time set here.
  s.watching_since = s.on_change ? s.ServerTime() : CurrentTime;
}

void X11Clipboard::SetHolderGoneHandler(std::function<void()> handler) {
  state_->on_holder_gone = std::move(handler);
}

void X11Clipboard::ProcessEvents() {
  Display* display = state_->display();
  // With an empty queue XPending also flushes the output, so replies written by the last handler
  // go out before the loop ends.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    state_->HandleEvent(event);
  }
}

bool X11Clipboard::OwnsSelection() const { return state_->owner; }

bool X11Clipboard::ChangedSinceCreated() {
  // A notice may still wait on the connection while the program is busy starting.
  ProcessEvents();
  const State& s = *state_;
  // Both times are the server's. A taking at the very moment of creation is no change, since
  // NotLater includes equality; with created_at unknown, any dated taking by another client counts
  // as one.
  return s.taken_by_other_at != CurrentTime && !NotLater(s.taken_by_other_at, s.created_at);
}

std::uint64_t X11Clipboard::ReadsByOtherPrograms() const { return state_->reads_served; }

std::uint64_t X11Clipboard::RequestsByOtherPrograms() const { return state_->requests_seen; }

std::uint64_t X11Clipboard::ReadsByProgramOf(desktop::WindowHandle window) const {
  // Without a window, or when the server cannot name its client, the total over all clients is
  // given instead, so only values for the same window can be compared.
  const auto counts = state_->CountsOfClientOf(static_cast<Window>(window));
  return counts ? counts->reads : state_->reads_served;
}

std::uint64_t X11Clipboard::RequestsByProgramOf(desktop::WindowHandle window) const {
  const auto counts = state_->CountsOfClientOf(static_cast<Window>(window));
  return counts ? counts->requests : state_->requests_seen;
}

bool X11Clipboard::HeldByThisProgram() {
  State& s = *state_;
  // Asked of the server: a SelectionClear may still wait in the queue.
  if (XGetSelectionOwner(s.display(), s.clipboard) == s.window) return true;
  return s.views_own && s.views_own();
}

void X11Clipboard::SetViewsOwnSelectionTest(std::function<bool()> views_own) {
  state_->views_own = std::move(views_own);
}

void X11Clipboard::State::HandleEvent(XEvent& event) {
  if (event.type == xfixes_event_base + XFixesSelectionNotify) {
    const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notify.selection != clipboard) return;
    // This client's own claims are notified as well and must not count as another's; an owner of
    // None means that the selection was given up.
    if (notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None &&
        notify.owner != window) {
      taken_by_other_at = notify.selection_timestamp;
    }
    // Later, from the loop: the notice may arrive in the middle of a read. The server dated
    // the owner's taking of the selection, however late the notice comes; the date is set
    // against the watch's start when the notice is delivered (the watch may begin meanwhile).
    if (notify.subtype == XFixesSetSelectionOwnerNotify && on_change) {
      const Time set_at = notify.selection_timestamp;
      loop.Post([this, set_at] {
        if (!on_change) return;
        on_change(desktop::ClipboardChange{.SetBeforeWatching = NotLater(set_at, watching_since)});
      });
    }
    // Reached when the owner's window or connection ended, and also when the selection was set to
    // no owner.
    if (notify.subtype != XFixesSetSelectionOwnerNotify || notify.owner == None) {
      loop.Post([this] {
        // Asked of the server then: someone may have copied meanwhile.
        if (on_holder_gone && XGetSelectionOwner(display(), clipboard) == None) on_holder_gone();
      });
    }
    return;
  }
  switch (event.type) {
    case SelectionRequest: {
      XID client = None;
      if (event.xselectionrequest.selection == clipboard) {
        // The client is counted before serving, so a request that is then refused still shows in
        // its counts. A request for another selection is not counted, but Serve answers it with a
        // refusal.
        client = ClientOfResource(display(), event.xselectionrequest.requestor).value_or(None);
        CountRequest(client);
      }
      Serve(event.xselectionrequest, client);
      break;
    }
    case SelectionClear:
      if (event.xselectionclear.selection == clipboard) Disown();
      break;
    case PropertyNotify:
      if (event.xproperty.state == PropertyDelete) ContinueTransfer(event.xproperty);
      break;
    default:
      break;
  }
}

std::optional<XEvent> X11Clipboard::State::WaitFor(
    const std::function<bool(const XEvent&)>& matches) {
  // Fixed before the loop, so unrelated events do not extend the wait. Convert waits anew for each
  // INCR piece, which gives each piece its own 3000 milliseconds.
  const Clock::time_point deadline = Clock::now() + kAnswerTimeout;
  while (true) {
    while (XPending(display()) > 0) {
      XEvent event;
      XNextEvent(display(), &event);
      if (matches(event)) return event;
      // This keeps the client answering requests while it waits, at the price that owner, served
      // and transfers may have changed when WaitFor returns.
      HandleEvent(event);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // XPending has just found Xlib's queue empty, so sleeping on the socket misses no queued
    // event. The result of poll is not needed, because the loop checks both events and time again.
    pollfd descriptor{ConnectionNumber(display()), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left.count()));
  }
}

// Without an answer in time the result is CurrentTime, which NotLater takes as an unknown time.
Time X11Clipboard::State::ServerTime() {
  // Appending nothing to a property still tells its window, with the server's time.
  XChangeProperty(display(), window, time_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  const auto event = WaitFor([&](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == window &&
           e.xproperty.atom == time_property;
  });
  return event ? event->xproperty.time : CurrentTime;
}

// --- Reading -------------------------------------------------------------------------------

std::optional<std::pair<Atom, Bytes>> X11Clipboard::State::Convert(Atom target,
                                                                   std::uint64_t max_bytes,
                                                                   bool& too_large) {
  too_large = false;
  XDeleteProperty(display(), window, property);
  XConvertSelection(display(), clipboard, target, property, window, CurrentTime);
  const auto notify = WaitFor([&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == window &&
           e.xselection.selection == clipboard;
  });
  // An owner that does not answer in time and one that refuses look the same to the caller.
  if (!notify || notify->xselection.property == None) return std::nullopt;

  // The size first: nothing too large is fetched.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* raw = nullptr;
  // A length of 0 fetches no data but reports the type and, in remaining, the whole size in bytes.
  XGetWindowProperty(display(), window, property, 0, 0, False, AnyPropertyType, &type, &format,
                     &count, &remaining, &raw);
  std::unique_ptr<unsigned char, XFreeDeleter> head(raw);
  if (type == None) return std::nullopt;
  if (type == incr) {
    // INCR announces a lower bound of the size in its value.
    XGetWindowProperty(display(), window, property, 0, 1, True, incr, &type, &format, &count,
                       &remaining, &raw);
    // The read above also deleted the INCR property, which tells the owner to send the first
    // piece.
    head.reset(raw);
    // Xlib hands format 32 values over as longs, so one long is read and cut to its 32 bits.
    // Without exactly one value the bound is 0, and the limit is left to the check on each piece.
    const std::uint64_t lower_bound =
        (raw != nullptr && count == 1) ? static_cast<std::uint32_t>(*reinterpret_cast<long*>(raw)) : 0;
    if (lower_bound > max_bytes) {
      too_large = true;
      return std::nullopt;
    }
    Bytes data;
    Atom piece_type = None;
    while (true) {
      // Each piece is a new value of the same property. Deleting the property causes a notice as
      // well, with PropertyDelete, which must not be taken for a piece.
      const auto piece = WaitFor([&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == window &&
               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
      });
      if (!piece) return std::nullopt;
      XGetWindowProperty(display(), window, property, 0, 0, False, AnyPropertyType, &piece_type,
                         &format, &count, &remaining, &raw);
      head.reset(raw);
      // Checked before the piece is fetched, because the announced size was only a lower bound:
      // under a limit of 100, 80 bytes held and 30 waiting are refused.
      if (data.size() + remaining > max_bytes) {
        too_large = true;
        XDeleteProperty(display(), window, property);
        return std::nullopt;
      }
      // The length counts units of 4 bytes, rounded up: 10 waiting bytes ask for (10 + 3) / 4 = 3
      // units. Deleting the property on reading asks the owner for the next piece.
      XGetWindowProperty(display(), window, property, 0, static_cast<long>((remaining + 3) / 4),
                         True, AnyPropertyType, &piece_type, &format, &count, &remaining, &raw);
      head.reset(raw);
      // count is in items: 3 items of format 32 fill 3 * 8 = 24 bytes where a long has 8, although
      // the server counted 12.
      const std::size_t bytes = count * static_cast<std::size_t>(format == 32 ? sizeof(long) : format / 8);
      if (bytes == 0) break;  // the empty piece ends the transfer
      data.insert(data.end(), raw, raw + bytes);
      type = piece_type;
    }
    return std::make_pair(piece_type, std::move(data));
  }
  const std::uint64_t size = remaining;
  if (size > max_bytes) {
    too_large = true;
    XDeleteProperty(display(), window, property);
    return std::nullopt;
  }
  XGetWindowProperty(display(), window, property, 0, static_cast<long>((size + 3) / 4), True,
                     AnyPropertyType, &type, &format, &count, &remaining, &raw);
  head.reset(raw);
  if (raw == nullptr) return std::nullopt;
  const std::size_t bytes = count * static_cast<std::size_t>(format == 32 ? sizeof(long) : format / 8);
  return std::make_pair(type, Bytes(raw, raw + bytes));
}

const std::optional<std::pair<Atom, Bytes>>& X11Clipboard::State::Fetch(
    Atom target, std::uint64_t max_bytes, bool& too_large) {
  const auto known = fetched.find(target);
  // Only a larger limit than the one a refusal met asks the owner again.
  if (known != fetched.end() && !(known->second.too_large && max_bytes > known->second.max_bytes)) {
    const Fetched& entry = known->second;
    // A kept reply is held to the present limit: 500 bytes fetched under a limit of 1000 are too
    // large for a caller that allows 300.
    too_large = entry.too_large || (entry.reply && entry.reply->second.size() > max_bytes);
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::optional<std::pair<Atom, Bytes>> kNone;
    return too_large ? kNone : entry.reply;
  }
  Fetched entry;
  entry.reply = Convert(target, max_bytes, entry.too_large);
  entry.max_bytes = max_bytes;
  too_large = entry.too_large;
  // The reference points into the map and holds until this entry is replaced or Open or Close
  // clears fetched.
  return fetched.insert_or_assign(target, std::move(entry)).first->second.reply;
}

std::vector<Atom> X11Clipboard::State::OwnerTargets() {
  bool too_large = false;
  const auto reply = Convert(targets, 1 << 20, too_large);
  std::vector<Atom> atoms;
  if (!reply || reply->first != XA_ATOM) return atoms;
  const Bytes& bytes = reply->second;
  // Convert keeps format 32 data as longs, so each atom fills sizeof(long) bytes; a shorter rest
  // at the end is dropped.
  for (std::size_t i = 0; i + sizeof(long) <= bytes.size(); i += sizeof(long)) {
    long value = 0;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(i),
              bytes.begin() + static_cast<std::ptrdiff_t>(i + sizeof(long)),
              reinterpret_cast<std::uint8_t*>(&value));
    atoms.push_back(static_cast<Atom>(value));
  }
  return atoms;
}

void X11Clipboard::State::Snapshot() {
  formats.clear();
  sources.clear();
  // Lists a format once, when its first target appears, and puts later targets behind the others,
  // or in front when preferred. From STRING followed by UTF8_STRING, kCfText gets UTF8_STRING,
  // then STRING.
  auto add = [&](desktop::ClipboardFormat format, Atom target, bool preferred) {
    if (format == 0) return;
    auto& list = sources[format];
    if (list.empty()) formats.push_back(format);
    if (preferred) {
      list.insert(list.begin(), target);
    } else {
      list.push_back(target);
    }
  };
  for (const Atom target : OwnerTargets()) {
    const std::string name = NameOf(target);
    switch (KindOfTarget(name)) {
      case TargetKind::kSkipped:
        break;
      case TargetKind::kText: {
        // ReadFormat tries targets in list order, so UTF-8 goes ahead of STRING, whose Latin-1
        // cannot hold every character.
        const bool utf8_target = name == "UTF8_STRING" || name == "text/plain;charset=utf-8";
        add(desktop::kCfText, target, utf8_target);
        add(desktop::kCfUnicodeText, target, utf8_target);
        break;
      }
      case TargetKind::kImage:
        add(desktop::kCfDib, target, name == "image/bmp");
        break;
      case TargetKind::kFileList:
        add(desktop::kCfHdrop, target, name == "text/uri-list");
        // Its paths are its text, after any text the owner offers itself.
        add(desktop::kCfText, target, false);
        add(desktop::kCfUnicodeText, target, false);
        break;
      case TargetKind::kHtml:
        add(registry.RegisterFormat(kHtmlFormatName), target, true);
        break;
      case TargetKind::kRichText:
        add(registry.RegisterFormat(kRichTextFormatName), target, true);
        break;
      case TargetKind::kOther:
        // A target of no known kind becomes a registered format of its own, and ReadFormat passes
        // its bytes on unchanged.
        add(registry.RegisterFormat(FormatNameOfTarget(name)), target, true);
        break;
    }
  }
}

desktop::ClipboardData X11Clipboard::State::ReadFormat(desktop::ClipboardFormat format,
                                                       std::uint64_t max_bytes) {
  desktop::ClipboardData result;
  const auto found = sources.find(format);
  if (found == sources.end()) return result;
  for (const Atom target : found->second) {
    bool too_large = false;
    const auto& reply = Fetch(target, max_bytes, too_large);
    // Ends the search instead of trying the next target, so the caller learns that size was the
    // reason.
    if (too_large) {
      result.outcome = desktop::ClipboardData::Outcome::kTooLarge;
      return result;
    }
    if (!reply) continue;
    const std::string name = NameOf(target);
    const std::string_view text(reinterpret_cast<const char*>(reply->second.data()),
                                reply->second.size());
    std::optional<Bytes> bytes;
    switch (KindOfTarget(name)) {
      case TargetKind::kText: {
        // STRING is Latin-1 by convention, so its byte E9 becomes C3 A9; the other text targets
        // are taken as UTF-8 already.
        const std::string utf8 = name == "STRING" ? Utf8FromLatin1(text) : std::string(text);
        bytes = format == desktop::kCfText ? AnsiTextFromUtf8(utf8) : UnicodeTextFromUtf8(utf8);
        break;
      }
      case TargetKind::kImage:
        bytes = name == "image/bmp" ? DibFromBmpFile(reply->second) : DibFromPng(reply->second);
        break;
      case TargetKind::kFileList: {
        std::string_view list = text;
        // GNOME's form starts with the verb on a line of its own.
        if (name != "text/uri-list") list = list.substr(std::min(list.find('\n'), list.size()));
        if (IsTextFormat(format)) {
          const std::string paths = PathsTextFromUriList(list);
          if (paths.empty()) break;
          bytes = format == desktop::kCfText ? AnsiTextFromUtf8(paths) : UnicodeTextFromUtf8(paths);
        } else {
          bytes = DropFilesFromUriList(list);
        }
        break;
      }
      case TargetKind::kHtml:
        bytes = HtmlFormatFromHtml(text);
        break;
      default:
        bytes = reply->second;
        break;
    }
    // An answer that cannot be converted does not end the read: the next target may still do.
    if (!bytes) continue;
    // Checked again because conversion can grow the data: ASCII text takes twice the bytes in
    // UTF-16.
    if (bytes->size() > max_bytes) {
      result.outcome = desktop::ClipboardData::Outcome::kTooLarge;
      return result;
    }
    result.outcome = desktop::ClipboardData::Outcome::kOk;
    result.bytes = std::move(*bytes);
    return result;
  }
  return result;
}

// --- Serving -------------------------------------------------------------------------------

const Bytes* X11Clipboard::State::Owned(desktop::ClipboardFormat format) const {
  // The pointer leads into owned, so it must not be kept across a SetData or Disown.
  for (const auto& [id, bytes] : owned) {
    if (id == format) return &bytes;
  }
  return nullptr;
}

std::vector<Atom> X11Clipboard::State::ServedTargets() const {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    // Both text formats add the same names, and so do both image formats; a name stays where it
    // was first added.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& [format, bytes] : owned) {
    if (IsTextFormat(format)) {
      add("UTF8_STRING");
      add("text/plain;charset=utf-8");
      add("STRING");
    } else if (IsImageFormat(format)) {
      add("image/png");
      add("image/bmp");
    } else if (format == desktop::kCfHdrop) {
      add("text/uri-list");
      add("x-special/gnome-copied-files");
    } else if (const auto name = registry.RegisteredFormatName(format)) {
      if (*name == kHtmlFormatName) {
        add("text/html");
      } else if (*name == kRichTextFormatName) {
        add("text/rtf");
      } else if (KindOfTarget(*name) == TargetKind::kOther) {
        // Reached only for names of no known kind; a request for any other name would be converted
        // as that kind.
        add(TargetOfFormatName(*name));
      }
    }
  }
  // ServeTarget answers these two itself, so they are offered even when owned is empty.
  std::vector<Atom> atoms = {targets, timestamp};
  for (const std::string& name : names) atoms.push_back(Intern(name));
  return atoms;
}

std::optional<std::pair<Atom, std::shared_ptr<const Bytes>>> X11Clipboard::State::ServedBytes(
    Atom target) {
  // One conversion serves every request for the target until SetData or Disown clears the cache.
  if (const auto cached = served.find(target); cached != served.end()) return cached->second;
  const std::string name = NameOf(target);
  auto text_of = [&](std::string_view text) { return Bytes(text.begin(), text.end()); };
  std::optional<Bytes> bytes;
  Atom type = target;
  switch (KindOfTarget(name)) {
    case TargetKind::kText: {
      std::string utf8_text;
      // Unicode text is preferred because the ANSI form may lack some of its characters.
      if (const Bytes* unicode = Owned(desktop::kCfUnicodeText)) {
        utf8_text = Utf8FromUnicodeText(*unicode);
      } else if (const Bytes* ansi = Owned(desktop::kCfText)) {
        utf8_text = Utf8FromAnsiText(*ansi);
      } else {
        break;
      }
      // STRING goes out as Latin-1 under its own type; the other text targets go out as UTF-8 with
      // the type UTF8_STRING, text/plain;charset=utf-8 included.
      if (name == "STRING") {
        bytes = text_of(Latin1FromUtf8(utf8_text));
        type = XA_STRING;
      } else {
        bytes = text_of(utf8_text);
        type = utf8;
      }
      break;
    }
    case TargetKind::kImage: {
      const Bytes* dib = Owned(desktop::kCfDib);
      if (dib == nullptr) dib = Owned(desktop::kCfDibV5);
      if (dib == nullptr) break;
      std::optional<Bytes> picture =
          name == "image/bmp" ? classlib::BmpFileFromDib(*dib) : PngFromDib(*dib);
      if (picture) bytes = std::move(*picture);
      break;
    }
    case TargetKind::kFileList:
      if (const Bytes* drop = Owned(desktop::kCfHdrop)) {
        bytes = text_of(name == "text/uri-list" ? UriListFromDropFiles(*drop)
                                                : GnomeCopiedFilesFromDropFiles(*drop));
      }
      break;
    case TargetKind::kHtml:
      if (const Bytes* html = Owned(registry.RegisterFormat(kHtmlFormatName))) {
        bytes = text_of(HtmlFromHtmlFormat(*html));
      }
      break;
    case TargetKind::kRichText:
      if (const Bytes* rtf = Owned(registry.RegisterFormat(kRichTextFormatName))) bytes = *rtf;
      break;
    case TargetKind::kOther:
      if (const Bytes* other = Owned(registry.RegisterFormat(FormatNameOfTarget(name)))) {
        bytes = *other;
      }
      break;
    case TargetKind::kSkipped:
      break;
  }
  // A failure is not cached, so a later request tries the conversion again.
  if (!bytes) return std::nullopt;
  auto entry = std::make_pair(type, std::make_shared<const Bytes>(std::move(*bytes)));
  served[target] = entry;
  return entry;
}

void X11Clipboard::State::CountRequest(XID client) {
  ++requests_seen;
  ++by_client[client].requests;
}

void X11Clipboard::State::CountRead(XID client) {
  ++reads_served;
  ++by_client[client].reads;
}

std::optional<X11Clipboard::State::ClientCounts> X11Clipboard::State::CountsOfClientOf(
    Window window) {
  if (window == None) return std::nullopt;
  // Asked once per window: the answer must not change while a paste compares counts.
  if (!asked_client || asked_client->first != window) {
    // An empty answer is kept too, so a window whose client is unknown is not asked about again
    // until a different window has been.
    asked_client.emplace(window, ClientOfResource(display(), window));
  }
  const std::optional<XID>& client = asked_client->second;
  if (!client) return std::nullopt;
  const auto found = by_client.find(*client);
  // A known client that has asked for nothing gets zeros, unlike an unknown one, for which the
  // callers fall back on the totals.
  return found != by_client.end() ? found->second : ClientCounts{};
}

bool X11Clipboard::State::ServeTarget(Window requestor, XID client, Atom reply_property,
                                      Atom target) {
  if (target == targets) {
    const std::vector<Atom> atoms = ServedTargets();
    // Xlib takes format 32 data as an array of long, whatever the size of a long, so the atoms are
    // copied into longs.
    std::vector<long> values(atoms.begin(), atoms.end());
    XChangeProperty(display(), requestor, reply_property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    return true;
  }
  if (target == timestamp) {
    const long value = static_cast<long>(owned_since);
    XChangeProperty(display(), requestor, reply_property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    return true;
  }
  const auto served_bytes = ServedBytes(target);
  if (!served_bytes) return false;
  const auto& [type, data] = *served_bytes;
  if (data->size() <= chunk_bytes) {
    XChangeProperty(display(), requestor, reply_property, type, 8, PropModeReplace, data->data(),
                    static_cast<int>(data->size()));
    CountRead(client);
    return true;
  }
  // Too large for one request: announce INCR and send a piece each time the requestor has
  // taken the last one (deleted the property).
  XSelectInput(display(), requestor, PropertyChangeMask);
  // Keeps the announced size within 31 bits; a requestor takes it as a lower bound, so it stays
  // true for larger data.
  const long size = static_cast<long>(std::min<std::size_t>(data->size(), 0x7FFFFFFF));
  XChangeProperty(display(), requestor, reply_property, incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  // No data has gone out yet: the first piece follows when the requestor deletes the INCR
  // announcement itself.
  transfers.push_back(Transfer{requestor, client, reply_property, type, data, 0});
  return true;
}

void X11Clipboard::State::Serve(const XSelectionRequestEvent& request, XID client) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // Old clients name no property: the target serves as one.
  const Atom reply_property = request.property != None ? request.property : request.target;
  // Starts as a refusal, since None tells the requestor that nothing was converted; it changes
  // only after ServeTarget has written the answer.
  reply.property = None;
  // The requestor's window belongs to another client and may vanish at any moment. Untrapped, an
  // error on it would reach Xlib's handler, which by default ends the program.
  ErrorTrap trap(display());
  if (owner && request.selection == clipboard && request.target != multiple &&
      (request.time == CurrentTime || owned_since == CurrentTime ||
       request.time >= owned_since) &&
      ServeTarget(request.requestor, client, reply_property, request.target)) {
    reply.property = reply_property;
  }
  // Sent after the property is written, because the notice tells the requestor to read it. With an
  // empty event mask it goes to the client that created the window.
  XSendEvent(display(), request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  // A requestor that vanished meanwhile leaves only an error, caught here.
  trap.Failed();
}

void X11Clipboard::State::ContinueTransfer(const XPropertyEvent& event) {
  const auto found = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
    return t.requestor == event.window && t.property == event.atom;
  });
  if (found == transfers.end()) return;
  Transfer& transfer = *found;
  CountRequest(transfer.client);
  const std::size_t left = transfer.data->size() - transfer.offset;
  // With pieces of 1 MiB, 2.5 MiB go out as 1, 1, 0.5 and then 0 MiB, on four deletions.
  const std::size_t piece = std::min(left, chunk_bytes);
  ErrorTrap trap(display());
  XChangeProperty(display(), transfer.requestor, transfer.property, transfer.type, 8,
                  PropModeReplace, transfer.data->data() + transfer.offset,
                  static_cast<int>(piece));
  transfer.offset += piece;
  const bool failed = trap.Failed();
  // The empty piece (left == 0) ends the transfer: only then has the data been read.
  if (piece == 0 && !failed) CountRead(transfer.client);
  // Erased last, because transfer refers into the vector. A failed write drops the transfer
  // without counting a read.
  if (piece == 0 || failed) transfers.erase(found);
}

// Changes local state alone: after Empty the server may go on naming this window as owner until
// Close claims again, and Serve refuses requests meanwhile because owner is false.
void X11Clipboard::State::Disown() {
  owner = false;
  owned.clear();
  served.clear();
  transfers.clear();
}

// --- The clipboard interface ---------------------------------------------------------------

bool X11Clipboard::Open(desktop::WindowHandle) {
  // An X selection has no lock: opening always succeeds, but one user at a time in here.
  if (state_->open) return false;
  state_->open = true;
  // What was learned in the last session is dropped, since the owner may have changed in between.
  state_->emptied = false;
  state_->formats.clear();
  state_->sources.clear();
  state_->fetched.clear();
  return true;
}

bool X11Clipboard::Empty() {
  if (!state_->open) throw std::logic_error("clipboard emptied while not open");
  state_->emptied = true;
  state_->Disown();
  return true;
}

bool X11Clipboard::SetData(desktop::ClipboardFormat format, std::vector<std::uint8_t> data) {
  State& s = *state_;
  if (!s.open) throw std::logic_error("clipboard written while not open");
  if (!s.emptied) {
    // Adding to what another client owns: take over its formats first.
    if (!s.owner) {
      // emptied must still be false here: once it is set, EnumFormats and GetData answer from
      // owned instead of asking the other client.
      const std::vector<desktop::ClipboardFormat> formats = EnumFormats();
      for (const desktop::ClipboardFormat id : formats) {
        desktop::ClipboardData current = GetData(id, 2000000000);
        // Formats that fail to arrive or exceed the limit of 2000000000 bytes are left out of the
        // new set.
        if (current.outcome == desktop::ClipboardData::Outcome::kOk) {
          s.owned.emplace_back(id, std::move(current.bytes));
        }
      }
    }
    // Makes Close claim the selection, even when this client already owned it and only added a
    // format.
    s.emptied = true;
  }
  // Cached conversions may stem from data that is about to change: a new kCfUnicodeText also
  // changes UTF8_STRING.
  s.served.clear();
  const auto found = std::find_if(s.owned.begin(), s.owned.end(),
                                  [&](const auto& entry) { return entry.first == format; });
  if (found != s.owned.end()) {
    found->second = std::move(data);
  } else {
    s.owned.emplace_back(format, std::move(data));
  }
  return true;
}

std::vector<desktop::ClipboardFormat> X11Clipboard::EnumFormats() {
  State& s = *state_;
  if (!s.open) throw std::logic_error("clipboard enumerated while not open");
  // After Empty and before any SetData the list is empty, although another client may still hold
  // the selection.
  if (s.owner || s.emptied) {
    std::vector<desktop::ClipboardFormat> formats;
    for (const auto& entry : s.owned) formats.push_back(entry.first);
    return formats;
  }
  s.Snapshot();
  return s.formats;
}

desktop::ClipboardData X11Clipboard::GetData(desktop::ClipboardFormat format,
                                             std::uint64_t max_bytes) {
  State& s = *state_;
  if (!s.open) throw std::logic_error("clipboard read while not open");
  if (s.owner || s.emptied) {
    desktop::ClipboardData result;
    if (const Bytes* bytes = s.Owned(format)) {
      result.outcome = bytes->size() > max_bytes ? desktop::ClipboardData::Outcome::kTooLarge
                                                : desktop::ClipboardData::Outcome::kOk;
      if (result.outcome == desktop::ClipboardData::Outcome::kOk) result.bytes = *bytes;
    }
    return result;
  }
  // GetData may be called without EnumFormats. Sources already found are used again, so the owner
  // is not asked for its targets on every format.
  if (s.sources.empty()) s.Snapshot();
  return s.ReadFormat(format, max_bytes);
}

bool X11Clipboard::Close() {
  State& s = *state_;
  if (!s.open) throw std::logic_error("clipboard closed while not open");
  s.open = false;
  s.fetched.clear();
  // A session that only read leaves the selection with its owner.
  if (!s.emptied) return true;
  s.emptied = false;
  s.owned_since = s.ServerTime();
  XSetSelectionOwner(s.display(), s.clipboard, s.window, s.owned_since);
  // XSetSelectionOwner reports no failure, and the server ignores a claim dated before the present
  // owner's, so the outcome has to be asked for.
  s.owner = XGetSelectionOwner(s.display(), s.clipboard) == s.window;
  if (!s.owner) s.Disown();
  XFlush(s.display());
  return s.owner;
}

}  // namespace x11
