/*
 * Exposes the window's client area to Windows accessibility clients through one IAccessible object
 * whose children are the flat node list of a11y::current(), with child id i+1 for node i. start
 * creates the object and enables the a11y tree, and answer_get_object hands it out for
 * OBJID_CLIENT requests. before_frame and after_frame bracket each frame and turn the queued
 * notices into WinEvents, and stop disconnects and releases the object. Client requests to focus,
 * press or set a value are queued in a11y rather than applied, and a posted WM_NULL makes sure a
 * frame runs to carry them out.
 */
#include "main/accessible_win32.h"

#include <oleacc.h>

#include <string>
#include <string_view>

#include "a11y/tree.h"
#include "platform/text.h"

namespace kavro::msaa {
namespace {

using a11y::Node;
using a11y::Role;

// The explicit length keeps the whole converted text; the result is null when the allocation
// fails, which give_text reports as E_OUTOFMEMORY.
BSTR bstr(std::string_view utf8) {
  std::u16string w = text::to_utf16(utf8);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
}

// S_FALSE with no text when there is none, as clients expect.
HRESULT give_text(std::string_view utf8, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (utf8.empty()) return S_FALSE;
  *out = bstr(utf8);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Maps each a11y role to its MSAA role; a value outside the enum falls through to static text.
LONG role_of(Role role) {
  switch (role) {
    case Role::Text:
      return ROLE_SYSTEM_STATICTEXT;
    case Role::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case Role::CheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case Role::RadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case Role::EditText:
      return ROLE_SYSTEM_TEXT;
    case Role::Link:
      return ROLE_SYSTEM_LINK;
    case Role::ProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
  }
  return ROLE_SYSTEM_STATICTEXT;
}

// The action's name as Windows' own controls give it.
std::string_view default_action(const Node& node) {
  switch (node.role) {
    case Role::PushButton:
      return "Нажать";
    case Role::CheckBox:
      return node.checked ? "Снять флажок" : "Установить флажок";
    case Role::RadioButton:
      return "Выбрать";
    case Role::Link:
      return "Перейти";
    default:
      return {};
  }
}

// A single object serves the whole client area: nodes have no objects of their own and are
// addressed by VT_I4 child ids 1..n. The count starts at 1 for the reference held in g_client, and
// Release deletes the object at zero.
class ClientObject final : public IAccessible {
 public:
  explicit ClientObject(HWND hwnd) : hwnd_(hwnd) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: not offered (clients use the IAccessible methods directly).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_INVALIDARG;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_INVALIDARG;
    *parent = nullptr;
    // Once the window is destroyed, the call reports a disconnected object instead of asking for
    // the parent; otherwise the parent is the window's standard object (OBJID_WINDOW).
    if (!IsWindow(hwnd_)) return RPC_E_DISCONNECTED;
    return AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_INVALIDARG;
    *count = static_cast<long>(nodes().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Every child is a simple element served by this object.
    return node_of(child) ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    // The client area itself is named by the window title; its description (638) is the current
    // page.
    if (is_self(child)) return give_text(window_title(), out);
    const Node* node = node_of(child);
    return node ? give_text(node->name, out) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    if (is_self(child)) return give_text({}, out);
    const Node* node = node_of(child);
    return node ? give_text(node->value, out) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    if (is_self(child)) return give_text(a11y::current().page, out);
    const Node* node = node_of(child);
    return node ? give_text(node->description, out) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    LONG role = ROLE_SYSTEM_CLIENT;
    if (!is_self(child)) {
      const Node* node = node_of(child);
      if (!node) return E_INVALIDARG;
      role = role_of(node->role);
    }
    out->vt = VT_I4;
    out->lVal = role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    LONG state = 0;
    if (is_self(child)) {
      state = STATE_SYSTEM_FOCUSABLE;
      // The client area counts as focused only when the window has keyboard focus and no node is
      // focused.
      if (GetFocus() == hwnd_ && focused_child() == CHILDID_SELF) state |= STATE_SYSTEM_FOCUSED;
    } else {
      const Node* node = node_of(child);
      if (!node) return E_INVALIDARG;
      state = state_of(*node);
    }
    out->vt = VT_I4;
    out->lVal = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return give_text({}, out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
    return give_text({}, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    // Focus outside the window gives S_FALSE with VT_EMPTY; otherwise the result is the focused
    // node's id, or CHILDID_SELF when no node holds focus.
    if (GetFocus() != hwnd_) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = focused_child();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (is_self(child)) return give_text({}, out);
    const Node* node = node_of(child);
    return node ? give_text(default_action(*node), out) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    const Node* node = node_of(child);
    if (!node) return E_INVALIDARG;
    // Only a bare take-focus is accepted: SELFLAG_TAKEFOCUS combined with any other flag, a
    // non-control or a disabled node gives S_FALSE.
    if (flags != SELFLAG_TAKEFOCUS || !a11y::is_control(*node) || node->disabled) return S_FALSE;
    a11y::request_focus(node->id);
    wake();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_INVALIDARG;
    RECT r{};
    if (is_self(child)) {
      GetClientRect(hwnd_, &r);
    } else {
      const Node* node = node_of(child);
      if (!node) return E_INVALIDARG;
      // Node bounds are client coordinates, truncated to whole pixels; only the top-left corner is
      // converted to screen coordinates, and width and height come from the rectangle.
      r = RECT{static_cast<LONG>(node->min.x), static_cast<LONG>(node->min.y),
               static_cast<LONG>(node->max.x), static_cast<LONG>(node->max.y)};
    }
    POINT origin{r.left, r.top};
    ClientToScreen(hwnd_, &origin);
    *left = origin.x;
    *top = origin.y;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    const long count = static_cast<long>(nodes().size());
    long to = 0;
    // Navigation is flat: first and last child only from the client area, and next or previous
    // (down or up too) steps one id. Example: with 5 nodes, NEXT from 5 gives 6, which is above
    // the count, so S_FALSE.
    if (is_self(start)) {
      if (dir == NAVDIR_FIRSTCHILD) to = 1;
      if (dir == NAVDIR_LASTCHILD) to = count;
    } else {
      if (!node_of(start)) return E_INVALIDARG;
      // lVal can be read directly because node_of has already confirmed VT_I4 and a valid id.
      if (dir == NAVDIR_NEXT || dir == NAVDIR_DOWN) to = start.lVal + 1;
      if (dir == NAVDIR_PREVIOUS || dir == NAVDIR_UP) to = start.lVal - 1;
    }
    if (to < 1 || to > count) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = to;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_INVALIDARG;
    VariantInit(out);
    POINT p{x, y};
    // The test runs in client coordinates: a point outside the client area gives S_FALSE, and a
    // point inside it but on no node gives CHILDID_SELF.
    ScreenToClient(hwnd_, &p);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!PtInRect(&client, p)) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    const auto& list = nodes();
    // A later containing node replaces an earlier one, but the first containing control stops the
    // search. Example: text 2 around button 3 gives 3, and two overlapping texts give the later
    // one.
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Node& n = list[i];
      if (p.x >= n.min.x && p.x < n.max.x && p.y >= n.min.y && p.y < n.max.y) {
        out->lVal = static_cast<LONG>(i + 1);
        if (a11y::is_control(n)) break;  // a control wins over the text around it
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const Node* node = node_of(child);
    // The client area has no action (DISP_E_MEMBERNOTFOUND); an id that is not a node gives
    // E_INVALIDARG.
    if (!node) return is_self(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    // Roles with no action name (text, edit, progress) and disabled nodes refuse the action.
    if (default_action(*node).empty() || node->disabled) return DISP_E_MEMBERNOTFOUND;
    a11y::request_press(node->id);
    wake();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    const Node* node = node_of(child);
    if (!node) return E_INVALIDARG;
    if (node->role != Role::EditText || node->disabled) return DISP_E_MEMBERNOTFOUND;
    // The BSTR's length prefix gives its UTF-16 length; a null BSTR becomes an empty string, which
    // requests an empty value.
    const auto* units = reinterpret_cast<const char16_t*>(value);
    a11y::request_value(node->id, text::from_utf16(std::u16string_view(
                                      units ? units : u"", value ? SysStringLen(value) : 0)));
    wake();
    return S_OK;
  }

 private:
  static const std::vector<Node>& nodes() { return a11y::current().nodes; }

  static bool is_self(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
  }
  static const Node* node_of(const VARIANT& child) {
    // Valid ids are 1..size; CHILDID_SELF (0), negative ids and other variant types are not nodes.
    // Example: with 3 nodes, lVal 3 gives list[2] and 4 gives null.
    if (child.vt != VT_I4 || child.lVal < 1) return nullptr;
    const auto& list = nodes();
    if (static_cast<std::size_t>(child.lVal) > list.size()) return nullptr;
    return &list[static_cast<std::size_t>(child.lVal) - 1];
  }
  // Returns the first focused node's id, or CHILDID_SELF when no node has focus.
  static LONG focused_child() {
    const auto& list = nodes();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].focused) return static_cast<LONG>(i + 1);
    }
    return CHILDID_SELF;
  }

  LONG state_of(const Node& node) const {
    LONG state = 0;
    if (node.disabled) state |= STATE_SYSTEM_UNAVAILABLE;
    if (node.checked) state |= STATE_SYSTEM_CHECKED;
    if (a11y::is_control(node) && !node.disabled) state |= STATE_SYSTEM_FOCUSABLE;
    if (node.focused) state |= STATE_SYSTEM_FOCUSED;
    if (node.role == Role::Text || node.role == Role::ProgressBar) state |= STATE_SYSTEM_READONLY;
    if (node.role == Role::Link) state |= STATE_SYSTEM_LINKED;
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Only a node whose top edge lies at or below the client bottom is marked; a partly visible
    // node keeps its normal state.
    if (node.min.y >= static_cast<float>(client.bottom)) {
      state |= STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE;  // cut off at the bottom
    }
    return state;
  }

  std::string window_title() const {
    // The buffer has one extra unit for the terminating null; resizing to the count read drops it,
    // and a failed read leaves an empty title.
    int length = GetWindowTextLengthW(hwnd_);
    std::u16string title(static_cast<std::size_t>(length) + 1, u'\0');
    int got = GetWindowTextW(hwnd_, reinterpret_cast<wchar_t*>(title.data()), length + 1);
    title.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text::from_utf16(title);
  }

  // A request is carried out by the next frame: make sure there is one.
  void wake() const { PostMessageW(hwnd_, WM_NULL, 0, 0); }

  HWND hwnd_;
  long refs_ = 1;
};

// Both are set by start and cleared by stop; after_frame sends no events while g_hwnd is null.
ClientObject* g_client = nullptr;
HWND g_hwnd = nullptr;

// Page-name and name changes both become name-change events; a value outside the enum falls back
// to reorder.
DWORD event_of(a11y::Change change) {
  switch (change) {
    case a11y::Change::Focus:
      return EVENT_OBJECT_FOCUS;
    case a11y::Change::PageName:
    case a11y::Change::NameChange:
      return EVENT_OBJECT_NAMECHANGE;
    case a11y::Change::Reorder:
      return EVENT_OBJECT_REORDER;
    case a11y::Change::ValueChange:
      return EVENT_OBJECT_VALUECHANGE;
    case a11y::Change::StateChange:
      return EVENT_OBJECT_STATECHANGE;
  }
  return EVENT_OBJECT_REORDER;
}

}  // namespace

void start(HWND hwnd) {
  // Apartment-threaded, as for the folder dialog; kept for the thread's life.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The window handle is stored before the object is created, and the tree is enabled last, once
  // both exist.
  g_hwnd = hwnd;
  g_client = new ClientObject(hwnd);
  a11y::set_enabled(true);
}

// False tells the caller to handle the message itself: either there is no object yet or another
// object id was asked for.
bool answer_get_object(WPARAM wp, LPARAM lp, LRESULT* result) {
  // The object id arrives as a 32-bit value; compare it signed.
  if (!g_client || static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT) return false;
  *result = LresultFromObject(IID_IAccessible, wp, static_cast<IAccessible*>(g_client));
  return true;
}

void before_frame() { a11y::begin_frame(); }

// end_frame runs first so that the notices taken describe the finished frame.
void after_frame() {
  a11y::end_frame();
  if (!g_hwnd) return;
  for (const a11y::Notice& notice : a11y::take_notices()) {
    // A negative notice child means the client area itself; otherwise node index i becomes id i+1,
    // so node 0 is id 1.
    LONG child = notice.child < 0 ? CHILDID_SELF : static_cast<LONG>(notice.child + 1);
    NotifyWinEvent(event_of(notice.change), g_hwnd, OBJID_CLIENT, child);
  }
}

void stop() {
  if (!g_client) return;
  // Disconnecting cuts off clients that still hold the object before our own reference is dropped;
  // the object is deleted only when its last reference is released.
  CoDisconnectObject(static_cast<IAccessible*>(g_client), 0);
  g_client->Release();
  g_client = nullptr;
  g_hwnd = nullptr;
}

}  // namespace kavro::msaa
