// A screen reader's view of the wizard, as a second process: it finds the
// window, reads its accessible tree through Microsoft Active Accessibility
// and drives a whole run through it alone (no mouse, no screenshots).
//
//   msaa_client install DUMP PROGRAM_DIR   first installation into PROGRAM_DIR
//   msaa_client remove DUMP                full removal
//   msaa_client watch SECONDS              stays attached, counts the events
//
// Every page's tree is appended to the file DUMP as text. Prints "FAIL: …"
// and exits with 1 at the first thing that is not as a person would need it.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Converts in two calls: the first, with no buffer, returns the byte count and the second fills a
// string of exactly that size. An empty input returns early because a zero length makes the size
// query fail and return 0.
std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// The reverse of utf8, with the same two-call sizing and the same early return for empty text.
std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// std::_Exit skips exit handlers and stdio flushing, so stderr is flushed by hand first. The dump
// file keeps only what dump() already flushed.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "FAIL: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

// MSAA methods name a child by a VT_I4 variant: CHILDID_SELF for the object itself, 1 to the child
// count for its simple children.
VARIANT child_var(long child) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = child;
  return v;
}

// Takes ownership of the BSTR and frees it. The length comes from SysStringLen rather than a
// terminator. A null BSTR reads as empty.
std::string take(BSTR b) {
  if (!b) return {};
  std::wstring w(b, SysStringLen(b));
  SysFreeString(b);
  return utf8(w);
}

// One child's properties as read through MSAA. A role of 0 means get_accRole gave nothing, which
// read_tree treats as a torn read.
struct Item {
  long child = 0;
  long role = 0;
  long state = 0;
  std::string name, value, description;
};

// Each property is stored only when its call returns S_OK; S_FALSE or an error leaves the field
// empty or 0. b is reset before each call so take() never gets the previous, already freed string.
Item read_item(IAccessible* acc, long child) {
  Item it;
  it.child = child;
  VARIANT c = child_var(child);
  BSTR b = nullptr;
  if (acc->get_accName(c, &b) == S_OK) it.name = take(b);
  b = nullptr;
  if (acc->get_accValue(c, &b) == S_OK) it.value = take(b);
  b = nullptr;
  if (acc->get_accDescription(c, &b) == S_OK) it.description = take(b);
  VARIANT v;
  VariantInit(&v);
  if (acc->get_accRole(c, &v) == S_OK && v.vt == VT_I4) it.role = v.lVal;
  VariantInit(&v);
  if (acc->get_accState(c, &v) == S_OK && v.vt == VT_I4) it.state = v.lVal;
  return it;
}

// A failure here ends the whole run, since no tree can be read without a count.
long child_count(IAccessible* acc) {
  long count = 0;
  check(acc->get_accChildCount(&count) == S_OK, "get_accChildCount failed");
  return count;
}

// The children, read again when the window drew another page meanwhile (as
// a screen reader does on EVENT_OBJECT_REORDER): a consistent tree has the
// same count before and after and a role for every child.
std::vector<Item> read_tree(IAccessible* acc) {
  // Up to 21 reads 50 ms apart. For example, 8 children counted before the loop and 10 after means
  // the page changed midway, so it reads again. After attempt 20 the last read is returned even if
  // inconsistent.
  for (int attempt = 0;; ++attempt) {
    const long count = child_count(acc);
    std::vector<Item> items;
    bool whole = true;
    for (long i = 1; i <= count; ++i) {
      items.push_back(read_item(acc, i));
      whole = whole && items.back().role != 0;
    }
    // Both conditions are needed: a role for every child, and the count unchanged after reading
    // them.
    if ((whole && child_count(acc) == count) || attempt == 20) return items;
    Sleep(50);
  }
}

// Gives the system's role name, which also labels roles in failure messages.
std::string role_text(long role) {
  wchar_t buf[128] = {};
  GetRoleTextW(static_cast<DWORD>(role), buf, 128);
  return utf8(buf);
}

// Tests each single bit from 1 up to 0x40000000 and joins their texts with ", ". For example, a
// state of 0x11 gives the texts for bits 0x1 and 0x10.
std::string state_text(long state) {
  std::string out;
  for (DWORD bit = 1; bit != 0 && bit <= 0x40000000u; bit <<= 1) {
    if (!(static_cast<DWORD>(state) & bit)) continue;
    wchar_t buf[128] = {};
    GetStateTextW(bit, buf, 128);
    out += (out.empty() ? "" : ", ") + utf8(buf);
  }
  return out;
}

// Opened for appending by main for install and remove; watch never opens it.
FILE* g_dump = nullptr;

// One line per child: its id in two columns, role padded to 16, the quoted name, then value,
// description and states only when present.
void dump(const std::string& page, const std::vector<Item>& items) {
  std::fprintf(g_dump, "== %s\n", page.c_str());
  for (const Item& it : items) {
    std::fprintf(g_dump, "%2ld %-16s \"%s\"", it.child, role_text(it.role).c_str(),
                 it.name.c_str());
    if (!it.value.empty()) std::fprintf(g_dump, " value=\"%s\"", it.value.c_str());
    if (!it.description.empty())
      std::fprintf(g_dump, " description=\"%s\"", it.description.c_str());
    std::string states = state_text(it.state);
    if (!states.empty()) std::fprintf(g_dump, " [%s]", states.c_str());
    std::fprintf(g_dump, "\n");
  }
  std::fprintf(g_dump, "\n");
  std::fflush(g_dump);
}

// Handles this thread's messages (the focus events arrive through them).
void pump(DWORD ms) {
  // The signed difference keeps the deadline right across a GetTickCount wraparound. The do-while
  // pumps at least once even for 0 ms, which the out-of-context hooks in this file rely on to
  // deliver their callbacks.
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Returns the first child with exactly this role and name, or nullptr.
const Item* find(const std::vector<Item>& items, long role, const std::string& name) {
  for (const Item& it : items) {
    if (it.role == role && it.name == name) return &it;
  }
  return nullptr;
}

// Fails the run instead of returning null. The reference points into items, so it is only good
// while that vector is not replaced.
const Item& need(const std::vector<Item>& items, long role, const std::string& name) {
  const Item* it = find(items, role, name);
  if (!it) fail("no " + role_text(role) + " named \"" + name + "\"");
  return *it;
}

// True when any bit of the given mask is set.
bool has_state(const Item& it, long state) { return (it.state & state) != 0; }

// The step indicator: the first text starting with "Шаг ".
std::string page_of(const std::vector<Item>& items) {
  // rfind at position 0 is a prefix test.
  for (const Item& it : items) {
    if (it.role == ROLE_SYSTEM_STATICTEXT && it.name.rfind("Шаг ", 0) == 0) return it.name;
  }
  return {};
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Set whenever a progress bar value ending in "%" was seen. main reports it in the dump but never
// fails on it.
bool g_saw_progress = false;

// Reads the tree until the step indicator ends with `page_end`.
std::vector<Item> wait_page(IAccessible* acc, const std::string& page_end, DWORD ms = 20000) {
  // Default deadline of 20 s; the install and removal pages that run a job pass 60 s.
  DWORD end = GetTickCount() + ms;
  std::vector<Item> items;
  while (true) {
    items = read_tree(acc);
    for (const Item& it : items) {
      // Every read is scanned, so a progress bar shown only briefly on the working page still
      // counts.
      if (it.role == ROLE_SYSTEM_PROGRESSBAR && ends_with(it.value, "%")) g_saw_progress = true;
    }
    if (ends_with(page_of(items), page_end)) return items;
    if (static_cast<int>(end - GetTickCount()) <= 0) {
      fail("expected the page \"…" + page_end + "\", the window reads \"" + page_of(items) + "\"");
    }
    pump(100);
  }
}

// Reads the tree until `ok` holds for it.
template <typename Pred>
std::vector<Item> wait_until(IAccessible* acc, const std::string& what, Pred ok) {
  // A fixed 10 s deadline, with 100 ms of message pumping between reads.
  DWORD end = GetTickCount() + 10000;
  while (true) {
    std::vector<Item> items = read_tree(acc);
    if (ok(items)) return items;
    if (static_cast<int>(end - GetTickCount()) <= 0) fail("timed out waiting: " + what);
    pump(100);
  }
}

// Acts as a screen reader would. It refuses a control marked unavailable and requires a default
// action; the action's text itself is freed unused. A test that an unavailable control refuses
// must call accDoDefaultAction directly, as remove() does.
void press(IAccessible* acc, const std::vector<Item>& items, long role, const std::string& name) {
  const Item& it = need(items, role, name);
  check(!has_state(it, STATE_SYSTEM_UNAVAILABLE), "\"" + name + "\" is unavailable");
  BSTR action = nullptr;
  check(acc->get_accDefaultAction(child_var(it.child), &action) == S_OK,
        "\"" + name + "\" has no default action");
  SysFreeString(action);
  HRESULT hr = acc->accDoDefaultAction(child_var(it.child));
  check(hr == S_OK, "accDoDefaultAction on \"" + name + "\" failed");
}

// Up to 300 tries 100 ms apart, about 30 s. A found but still hidden window keeps the loop
// waiting.
HWND find_window() {
  for (int i = 0; i < 300; ++i) {
    HWND hwnd = FindWindowW(nullptr, L"Установка Kavro CRM");
    if (hwnd && IsWindowVisible(hwnd)) return hwnd;
    Sleep(100);
  }
  fail("no window titled \"Установка Kavro CRM\"");
}

// The client object's own role and name are checked before any child is read.
IAccessible* client_of(HWND hwnd) {
  IAccessible* acc = nullptr;
  HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&acc));
  check(hr == S_OK && acc, "AccessibleObjectFromWindow failed");
  Item self = read_item(acc, CHILDID_SELF);
  check(self.role == ROLE_SYSTEM_CLIENT, "the client object's role is not client");
  check(self.name == "Установка Kavro CRM", "the client object is named \"" + self.name + "\"");
  return acc;
}

// Pumps for up to about 10 s, then fails if the window still exists.
void wait_closed(HWND hwnd) {
  for (int i = 0; i < 100 && IsWindow(hwnd); ++i) pump(100);
  check(!IsWindow(hwnd), "the window did not close");
}

// ---- Focus events ----------------------------------------------------------

std::vector<std::string> g_announced;

// Set before hooking so on_focus ignores focus events from every other window.
HWND g_window = nullptr;

// The event gives an object and child id that AccessibleObjectFromEvent resolves to an object plus
// child variant, and the name is read from that pair. A failed resolve still records
// "<unreadable>", so the count advances and the name comparison reports it.
void CALLBACK on_focus(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (hwnd != g_window) return;
  IAccessible* acc = nullptr;
  VARIANT v;
  VariantInit(&v);
  if (AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child), &acc,
                                &v) != S_OK ||
      !acc) {
    g_announced.push_back("<unreadable>");
    return;
  }
  BSTR name = nullptr;
  acc->get_accName(v, &name);
  g_announced.push_back(take(name));
  acc->Release();
}

// Posted, not sent, so the keys go through the window's own queue. The lParam low word is a repeat
// count of 1 and bits 16–23 carry the scan code. The key-up also sets bits 30 and 31, the
// previous-state and transition flags. The pump between lets the key-down be handled first.
void send_tab(HWND hwnd) {
  PostMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0x000F0001);
  pump(150);
  PostMessageW(hwnd, WM_KEYUP, VK_TAB, 0xC00F0001);
}

// Waits for the n-th announcement.
void wait_announced(IAccessible* acc, std::size_t n) {
  // Waits up to about 5 s. On timeout, the message names the child the tree marks as focused, to
  // tell a missing event from a missing focus move.
  for (int i = 0; i < 100 && g_announced.size() < n; ++i) pump(50);
  if (g_announced.size() >= n) return;
  std::string focused = "nothing";
  for (const Item& it : read_tree(acc)) {
    if (has_state(it, STATE_SYSTEM_FOCUSED)) focused = "\"" + it.name + "\"";
  }
  fail("no focus event; the tree reads " + focused + " as focused");
}

// Tab walks through every available control in reading order, wrapping,
// and each one is announced by name; accSelect moves the focus too.
void check_tab_announcements(HWND hwnd, IAccessible* acc, const std::vector<Item>& items) {
  // The focusable controls' names in tree order, which is the order Tab must announce them.
  std::vector<std::string> want;
  for (const Item& it : items) {
    if (has_state(it, STATE_SYSTEM_FOCUSABLE)) want.push_back(it.name);
  }
  check(want.size() >= 2, "fewer than two focusable controls");
  g_window = hwnd;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, on_focus, 0,
                                       0, WINEVENT_OUTOFCONTEXT);
  check(hook != nullptr, "SetWinEventHook failed");
  // Runs one more Tab than there are controls, so the last press must wrap. With controls A, B, C,
  // it expects A, B, C, A, which is why the focus check below expects want[0].
  for (std::size_t i = 0; i <= want.size(); ++i) {
    const std::size_t before = g_announced.size();
    send_tab(hwnd);
    wait_announced(acc, before + 1);
    const std::string& expected = want[i % want.size()];
    check(g_announced.back() == expected,
          "Tab announced \"" + g_announced.back() + "\", expected \"" + expected + "\"");
  }
  // The focused control reads as focused.
  std::vector<Item> now = read_tree(acc);
  VARIANT f;
  VariantInit(&f);
  // The child id is 1-based, so child f is now[f - 1].
  check(acc->get_accFocus(&f) == S_OK && f.vt == VT_I4 && f.lVal > 0,
        "get_accFocus names no child");
  check(now[static_cast<std::size_t>(f.lVal - 1)].name == want[0] &&
            has_state(now[static_cast<std::size_t>(f.lVal - 1)], STATE_SYSTEM_FOCUSED),
        "the focused child is not the one announced");
  // accSelect takes the focus to the last control.
  const Item* last = nullptr;
  // The last focusable child in the fresh read. Its announcement is compared with want.back(),
  // which assumes both reads list the controls in the same order.
  for (const Item& it : now) {
    if (has_state(it, STATE_SYSTEM_FOCUSABLE)) last = &it;
  }
  const std::size_t before = g_announced.size();
  check(acc->accSelect(SELFLAG_TAKEFOCUS, child_var(last->child)) == S_OK, "accSelect failed");
  wait_announced(acc, before + 1);
  check(g_announced.back() == want.back(), "accSelect announced \"" + g_announced.back() + "\"");
  // The hook is removed before writing; the list written holds every announcement, the accSelect
  // one included.
  UnhookWinEvent(hook);
  std::fprintf(g_dump, "Tab announced:");
  for (const std::string& s : g_announced) std::fprintf(g_dump, " «%s»", s.c_str());
  std::fprintf(g_dump, "\n\n");
}

// Navigation and hit testing agree with the children and their places.
void check_navigation(IAccessible* acc, const std::vector<Item>& items, const Item& target) {
  // Needs at least two children. It checks that the first child is 1, that the child after 1 is 2,
  // and that moving past the last child gives S_FALSE.
  VARIANT out;
  VariantInit(&out);
  check(acc->accNavigate(NAVDIR_FIRSTCHILD, child_var(CHILDID_SELF), &out) == S_OK &&
            out.vt == VT_I4 && out.lVal == 1,
        "accNavigate(first child)");
  VariantInit(&out);
  check(acc->accNavigate(NAVDIR_NEXT, child_var(1), &out) == S_OK && out.lVal == 2,
        "accNavigate(next)");
  long count = static_cast<long>(items.size());
  VariantInit(&out);
  check(acc->accNavigate(NAVDIR_NEXT, child_var(count), &out) == S_FALSE,
        "accNavigate past the last child");
  long x = 0, y = 0, w = 0, h = 0;
  // The hit test uses the centre of the reported rectangle, so any nonzero width and height give a
  // point inside it.
  check(acc->accLocation(&x, &y, &w, &h, child_var(target.child)) == S_OK && w > 0 && h > 0,
        "accLocation of \"" + target.name + "\"");
  VariantInit(&out);
  check(acc->accHitTest(x + w / 2, y + h / 2, &out) == S_OK && out.vt == VT_I4 &&
            out.lVal == target.child,
        "accHitTest does not find \"" + target.name + "\"");
  // AccessibleChildren sees the same children as simple elements.
  std::vector<VARIANT> kids(static_cast<std::size_t>(count));
  LONG got = 0;
  check(AccessibleChildren(acc, 0, count, kids.data(), &got) == S_OK && got == count,
        "AccessibleChildren");
  for (VARIANT& k : kids) {
    check(k.vt == VT_I4, "a child is not a simple element");
    VariantClear(&k);
  }
}

// ---- The two runs ----------------------------------------------------------

// Sets a folder field through its accessible value, as a screen reader's
// user types it, and waits until the page shows it.
std::vector<Item> type_into(IAccessible* acc, const std::vector<Item>& page, const char* field_name,
                            const std::string& folder) {
  // The BSTR is freed right after put_accValue. The wait then requires the field's value to equal
  // the folder exactly, not just change.
  const Item& field = need(page, ROLE_SYSTEM_TEXT, field_name);
  BSTR value = SysAllocString(wide(folder).c_str());
  check(acc->put_accValue(child_var(field.child), value) == S_OK, "put_accValue failed");
  SysFreeString(value);
  return wait_until(acc, std::string("the typed folder of ") + field_name,
                    [&](const std::vector<Item>& items) {
                      const Item* f = find(items, ROLE_SYSTEM_TEXT, field_name);
                      return f && f->value == folder;
                    });
}

// The checks run on the welcome page before any input. Tab then moves the focus, so the tree is
// read again before pressing Далее.
void install(const std::string& program_dir, const std::string& data_dir) {
  HWND hwnd = find_window();
  IAccessible* acc = client_of(hwnd);

  std::vector<Item> page = wait_page(acc, "Шаг 1 из 4: Приветствие");
  dump("Установка: Приветствие", page);
  // The first two children must be the header texts, so a screen reader reads the header before
  // anything else.
  check(page.size() >= 6 && page[0].name == "Kavro CRM" &&
            page[1].name == "Установщик · версия 1.0.1",
        "the header is not read first");
  need(page, ROLE_SYSTEM_STATICTEXT, "Добро пожаловать в мастер установки");
  const Item& link = need(page, ROLE_SYSTEM_LINK, "kavro-crm.example");
  check(link.value == "https://kavro-crm.example/", "the link's value is its address");
  check(has_state(need(page, ROLE_SYSTEM_PUSHBUTTON, "Отмена"), STATE_SYSTEM_FOCUSABLE),
        "\"Отмена\" is not focusable");
  check_navigation(acc, page, need(page, ROLE_SYSTEM_PUSHBUTTON, "Далее"));
  check_tab_announcements(hwnd, acc, page);

  press(acc, read_tree(acc), ROLE_SYSTEM_PUSHBUTTON, "Далее");
  page = wait_page(acc, "Шаг 2 из 4: Готово");
  dump("Установка: Готово", page);
  need(page, ROLE_SYSTEM_STATICTEXT, "Готово к установке");
  const Item& field = need(page, ROLE_SYSTEM_TEXT, "Папка программы:");
  check(!field.value.empty(), "the program folder field reads empty");
  need(page, ROLE_SYSTEM_TEXT, "Данные CRM:");
  int browse = 0;
  // Counts the buttons, since need() would only prove that one exists.
  for (const Item& it : page) browse += it.role == ROLE_SYSTEM_PUSHBUTTON && it.name == "Обзор…";
  check(browse == 2, "two \"Обзор…\" buttons");

  page = type_into(acc, page, "Папка программы:", program_dir);
  page = type_into(acc, page, "Данные CRM:", data_dir);
  dump("Установка: Готово (папки введены)", page);

  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Установить");
  page = wait_page(acc, "Шаг 4 из 4: Завершение", 60000);
  dump("Установка: Завершение", page);
  need(page, ROLE_SYSTEM_STATICTEXT, "Установка завершена успешно!");
  const Item& launch = need(page, ROLE_SYSTEM_CHECKBUTTON, "Запустить Kavro CRM сейчас");
  check(has_state(launch, STATE_SYSTEM_CHECKED), "the launch box starts ticked");
  press(acc, page, ROLE_SYSTEM_CHECKBUTTON, "Запустить Kavro CRM сейчас");
  page = wait_until(acc, "the launch box cleared", [](const std::vector<Item>& items) {
    const Item* box = find(items, ROLE_SYSTEM_CHECKBUTTON, "Запустить Kavro CRM сейчас");
    return box && !has_state(*box, STATE_SYSTEM_CHECKED);
  });
  dump("Установка: Завершение (флажок снят)", page);
  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Готово");
  wait_closed(hwnd);
  acc->Release();
}

void remove() {
  HWND hwnd = find_window();
  IAccessible* acc = client_of(hwnd);
  // Only the suffix is matched, because the step total is not known until a mode is chosen.
  std::vector<Item> page = wait_page(acc, ": Приветствие");
  dump("Удаление: Приветствие", page);
  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Далее");

  page = wait_page(acc, ": Режим");
  dump("Удаление: Режим", page);
  check(has_state(need(page, ROLE_SYSTEM_RADIOBUTTON, "Обновление"), STATE_SYSTEM_CHECKED),
        "\"Обновление\" starts selected");
  press(acc, page, ROLE_SYSTEM_RADIOBUTTON, "Удалить CRM с компьютера");
  page = wait_until(acc, "the removal option selected", [](const std::vector<Item>& items) {
    const Item* r = find(items, ROLE_SYSTEM_RADIOBUTTON, "Удалить CRM с компьютера");
    const Item* u = find(items, ROLE_SYSTEM_RADIOBUTTON, "Обновление");
    return r && u && has_state(*r, STATE_SYSTEM_CHECKED) && !has_state(*u, STATE_SYSTEM_CHECKED);
  });
  // Choosing removal changes the total, so the exact indicator text is checked after the selection
  // has taken effect.
  check(page_of(page) == "Шаг 2 из 6: Режим", "six steps for a removal");
  dump("Удаление: Режим (выбрано удаление)", page);
  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Далее");

  page = wait_page(acc, "Шаг 3 из 6: Подтверждение");
  dump("Удаление: Подтверждение", page);
  const Item& next = need(page, ROLE_SYSTEM_PUSHBUTTON, "Далее");
  check(has_state(next, STATE_SYSTEM_UNAVAILABLE), "\"Далее\" is available before the box");
  check(next.description == "Подтвердите удаление данных", "the disabled button's tooltip");
  // Called directly rather than through press(), which would stop at the unavailable state before
  // trying the action.
  check(acc->accDoDefaultAction(child_var(next.child)) != S_OK,
        "an unavailable button accepted its action");
  const std::string box = "Я понимаю последствия и хочу полностью удалить CRM с компьютера";
  press(acc, page, ROLE_SYSTEM_CHECKBUTTON, box);
  page = wait_until(acc, "\"Далее\" available", [](const std::vector<Item>& items) {
    const Item* n = find(items, ROLE_SYSTEM_PUSHBUTTON, "Далее");
    return n && !has_state(*n, STATE_SYSTEM_UNAVAILABLE);
  });
  check(has_state(need(page, ROLE_SYSTEM_CHECKBUTTON, box), STATE_SYSTEM_CHECKED),
        "the box reads ticked");
  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Далее");

  page = wait_page(acc, "Шаг 4 из 6: Готово");
  dump("Удаление: Готово", page);
  need(page, ROLE_SYSTEM_STATICTEXT, "Готово к удалению");
  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Удалить");

  // The working page in between is not waited for; the 60 s deadline covers the whole removal.
  page = wait_page(acc, "Шаг 6 из 6: Завершение", 60000);
  dump("Удаление: Завершение", page);
  need(page, ROLE_SYSTEM_STATICTEXT, "Удаление завершено успешно!");
  check(!find(page, ROLE_SYSTEM_CHECKBUTTON, "Запустить Kavro CRM сейчас"),
        "no launch box after a removal");
  press(acc, page, ROLE_SYSTEM_PUSHBUTTON, "Готово");
  wait_closed(hwnd);
  acc->Release();
}

// Stays attached as a screen reader does: the tree read once, every event
// of the window hooked, for `seconds`; prints how many events arrived.
void watch(int seconds) {
  // The tree is read once, as a screen reader does on attaching. The hook covers every event of
  // the window's process only.
  HWND hwnd = find_window();
  IAccessible* acc = client_of(hwnd);
  read_tree(acc);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Static so the captureless lambda can reach it and still convert to the plain function pointer
  // the hook needs.
  static int events = 0;
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_MIN, EVENT_MAX, nullptr,
      [](HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++events; }, pid, 0,
      WINEVENT_OUTOFCONTEXT);
  check(hook != nullptr, "SetWinEventHook failed");
  pump(static_cast<DWORD>(seconds) * 1000);
  UnhookWinEvent(hook);
  std::printf("msaa watch: %d events in %d s\n", events, seconds);
  acc->Release();
}

}  // namespace

// watch needs only its seconds argument and never opens a dump. install needs both folders (argc
// of 5 or more); otherwise it falls through to the unknown-run failure.
int main(int argc, char** argv) {
  if (argc < 3) fail("usage: msaa_client install|remove DUMP [PROGRAM_DIR DATA_DIR] | watch SECONDS");
  std::string run = argv[1];
  if (run == "watch") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    watch(std::atoi(argv[2]));
    return 0;
  }
  // Opened for appending, so an install and a remove run can write into one dump.
  g_dump = std::fopen(argv[2], "ab");
  if (!g_dump) fail(std::string("cannot write ") + argv[2]);
  // COM is set up as a single-threaded apartment before any MSAA call.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (run == "install" && argc >= 5) {
    install(argv[3], argv[4]);
  } else if (run == "remove") {
    remove();
  } else {
    fail("unknown run " + run);
  }
  std::fprintf(g_dump, "%s: progress bar read while working: %s\n\n", run.c_str(),
               g_saw_progress ? "yes" : "no");
  std::fclose(g_dump);
  std::printf("msaa %s: passed\n", run.c_str());
  return 0;
}
