// CObject, CCmdTarget, CCmdUI, CWnd, the window procedure, window class
// registration and the thread state.
#include "Window.h"
#include "WinLibState.h"
#include "Gdi.h"
#include "Dialogs.h"
#include "Threads.h"
#include "App.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

// ---------------------------------------------------------------------------
// Run-time classes

const CRuntimeClass CObject::classCObject = { "CObject", (int)sizeof(CObject), nullptr };
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

// Walks from this class up through m_pBaseClass, so a class also counts as derived from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

void CRect::NormalizeRect()
{
    // Example: left 50 and right 10 become left 10 and right 50, so Width() turns positive.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// ---------------------------------------------------------------------------
// Thread state and the map of permanent windows

AfxThreadState& AfxGetThreadState()
{
    // One instance per thread, made on first use, so the pending window, the current message and
    // the temporary maps of different threads never mix.
    static thread_local AfxThreadState state;
    return state;
}

namespace {

std::mutex& PermanentMapLock()
{
    // A function-local static is built on its first call, so it exists even when a window is
    // mapped during another static's initialization.
    static std::mutex lock;
    return lock;
}

// HWND -> CWnd of every window an object is tied to, on any thread.
std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// A later mapping of the same HWND replaces the earlier one.
void MapPermanent(HWND hWnd, CWnd* pWnd)
{
    std::lock_guard<std::mutex> guard(PermanentMapLock());
    PermanentMap()[hWnd] = pWnd;
}

void UnmapPermanent(HWND hWnd, CWnd* pWnd)
{
    std::lock_guard<std::mutex> guard(PermanentMapLock());
    auto it = PermanentMap().find(hWnd);
    // Erases only while the entry still names pWnd, so an object detaching late cannot untie a
    // newer object that took over the handle.
    if (it != PermanentMap().end() && it->second == pWnd)
        PermanentMap().erase(it);
}

// Windows that the system creates on the side (input method windows) must
// not take the object waiting for its window.
bool IsImeWindow(HWND hWnd)
{
    if (::GetClassLongPtrA(hWnd, GCL_STYLE) & CS_IME)
        return true;
    char szClass[32] = {0};
    ::GetClassNameA(hWnd, szClass, sizeof szClass);
    return lstrcmpiA(szClass, "IME") == 0 || lstrcmpiA(szClass, "MSCTFIME UI") == 0;
}

LRESULT CALLBACK CbtFilterHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    AfxThreadState& state = AfxGetThreadState();
    // Acts only on HCBT_CREATEWND while an object is pending. The hook runs before the new window
    // gets any message, so the object is tied in time for WM_NCCREATE and WM_CREATE.
    if (nCode == HCBT_CREATEWND && state.pWndInit) {
        HWND hWnd = (HWND)wParam;
        if (!IsImeWindow(hWnd)) {
            CWnd* pWnd = state.pWndInit;
            // Cleared before subclassing, so only the first non-IME window takes the object, and
            // Attached() can see the change.
            state.pWndInit = nullptr;
            pWnd->SubclassWindow(hWnd);
        }
    }
    // CallNextHookEx ignores its first argument, so null is passed.
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

} // namespace

CWndCreation::CWndCreation(CWnd* pWnd)
    : m_pWnd(pWnd), m_pWndSaved(AfxGetThreadState().pWndInit)
{
    // The previous pending object was saved and is restored by the destructor, so nested scopes
    // unwind in order.
    AfxGetThreadState().pWndInit = pWnd;
    // A hook for the calling thread only, so only window creations on this thread reach
    // CbtFilterHook.
    m_hHook = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
}

CWndCreation::~CWndCreation()
{
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
    // Restoring here erases what Attached() reads, so it must be asked before this scope ends, as
    // CreateEx does.
    AfxGetThreadState().pWndInit = m_pWndSaved;
}

void AfxDeleteTempMaps()
{
    AfxThreadState& state = AfxGetThreadState();
    if (state.pTempWnds) {
        for (auto& entry : *state.pTempWnds) {
            // m_hWnd is cleared first so that ~CWnd, which acts only on a non-null handle, neither
            // destroys nor unsubclasses a window this wrapper never owned.
            entry.second->m_hWnd = nullptr;
            delete entry.second;
        }
        delete state.pTempWnds;
        state.pTempWnds = nullptr;
    }
    if (state.pTempGdi) {
        for (auto& entry : *state.pTempGdi) {
            // Detach leaves the GDI object alive, so deleting a temporary wrapper never deletes
            // what it wraps.
            entry.second->Detach();
            delete entry.second;
        }
        delete state.pTempGdi;
        state.pTempGdi = nullptr;
    }
    if (state.pTempDCs) {
        for (auto& entry : *state.pTempDCs) {
            // Likewise, the DC stays valid for its real owner.
            entry.second->Detach();
            delete entry.second;
        }
        delete state.pTempDCs;
        state.pTempDCs = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Strings, classes, common controls

BOOL AfxLoadString(UINT nID, CString& rString)
{
    char szBuffer[1024];
    // Text longer than the buffer is cut to fit. A missing ID gives n 0, so rString becomes empty
    // and the call returns FALSE.
    int n = ::LoadStringA(AfxGetResourceHandle(), nID, szBuffer, sizeof szBuffer);
    rString = CString(szBuffer, n > 0 ? n : 0);
    return n > 0;
}

void AfxInitCommonControls()
{
    // The static initializer runs once per process, whatever the thread, however many windows are
    // created. Its result is not checked.
    static const bool bDone = [] {
        INITCOMMONCONTROLSEX icc = { sizeof icc, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES
                                                 | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS };
        return ::InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)bDone;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex lock;
    static std::set<std::string> names;     // nodes never move: c_str() stays valid
    HINSTANCE hInst = AfxGetInstanceHandle();
    char szName[96];
    // The name encodes every argument, so equal arguments give equal names. A second call with the
    // same instance, style, cursor, brush and icon finds the name in names and skips registration.
    std::snprintf(szName, sizeof szName, "WinLib:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle,
                  (void*)hCursor, (void*)hbrBackground, (void*)hIcon);

    std::lock_guard<std::mutex> guard(lock);
    auto it = names.find(szName);
    if (it != names.end())
        return it->c_str();
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInst;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = szName;
    // A class already registered under this name counts as success.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    // The returned pointer stays valid for the whole program, because nodes of the set never move
    // and are never erased.
    return names.insert(szName).first->c_str();
}

// ---------------------------------------------------------------------------
// CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // Only the end marker, so CCmdTarget handles nothing. Its null base pointer ends every chain
    // of maps.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, AfxSig_end, nullptr } };
    static const AFX_MSGMAP map = { nullptr, &entries[0] };
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID)
{
    // Searches the most derived map first and then each base, so a derived entry hides the same
    // message in a base. The ID test is inclusive: an entry for 100..105 matches 105.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = 0;
    UINT nEntryCode;
    // CN_UPDATE_COMMAND_UI is taken whole, so update handlers are WM_COMMAND entries with that
    // code. Otherwise the high word is the message and the low word the entry code. Example:
    // BN_CLICKED from OnCommand has high word 0, so it looks up WM_COMMAND entries with code
    // BN_CLICKED.
    if (nCode == CN_UPDATE_COMMAND_UI) {
        nEntryCode = (UINT)CN_UPDATE_COMMAND_UI;
    } else {
        nMsg = HIWORD((UINT)nCode);
        nEntryCode = LOWORD((UINT)nCode);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;

    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, nEntryCode, nID);
    if (!e)
        return FALSE;
    // With pHandlerInfo, the handler is reported but not called. DoUpdate uses this to ask whether
    // a command has any handler.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    // The signature decides how pfn is cast and which arguments it gets. A signature not listed
    // here counts as unhandled.
    switch (e->nSig) {
    case AfxSig_cmd_v:
        (this->*e->pfn)();
        return TRUE;
    case AfxSig_cmd_w:
        (this->*AfxPmsgAs<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
        return TRUE;
    case AfxSig_cmd_ui:
        (this->*AfxPmsgAs<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))((CCmdUI*)pExtra);
        return TRUE;
    case AfxSig_notify: {
        AFX_NOTIFY* pNotify = (AFX_NOTIFY*)pExtra;
        (this->*AfxPmsgAs<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    }
    case AfxSig_notify_w: {
        AFX_NOTIFY* pNotify = (AFX_NOTIFY*)pExtra;
        (this->*AfxPmsgAs<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// CCmdUI

void CCmdUI::Enable(BOOL bOn)
{
    // Items are addressed by their position in the menu. Without a menu nothing changes, yet the
    // flag below still records that a handler called Enable.
    if (m_hMenu)
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_hMenu)
        ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_hMenu) {
        // Keeps the item's other state bits but drops bitmap, owner-draw and separator, because
        // the item becomes a plain string.
        UINT nState = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
        ::ModifyMenuA(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (nState & ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)),
                      m_nID, lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // If the update handler didn't call Enable, the item is enabled exactly when a command handler
    // exists, which is found without running it.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = { nullptr, nullptr };
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info));
    }
    return bResult;
}

// ---------------------------------------------------------------------------
// CWnd: objects and handles

CWnd::CWnd() {}

CWnd::~CWnd()
{
    // Acts only while the permanent map still ties this object to the window, so temporary
    // wrappers and detached objects leave the window alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        DWORD dwThread = ::GetWindowThreadProcessId(m_hWnd, nullptr);
        // DestroyWindow works only on the window's own thread. Its WM_NCDESTROY clears m_hWnd
        // through OnNcDestroyFinal.
        if (dwThread == ::GetCurrentThreadId())
            ::DestroyWindow(m_hWnd);    // WM_NCDESTROY unties the object
        // Still set if the window belongs to another thread or survived. Restoring its procedure
        // and dropping the map entry keeps messages from reaching the deleted object.
        if (m_hWnd)
            UnsubclassWindow();
    }
}

HWND CWnd::GetSafeHwnd() const
{
    // Opaque keeps the compiler from assuming this is non-null, so a call through a null CWnd
    // pointer returns null.
    const CWnd* self = Opaque(this);
    return self ? self->m_hWnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(PermanentMapLock());
    auto it = PermanentMap().find(hWnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* pWnd = FromHandlePermanent(hWnd))
        return pWnd;
    AfxThreadState& state = AfxGetThreadState();
    if (!state.pTempWnds)
        state.pTempWnds = new std::unordered_map<HWND, CWnd*>;
    // On the first lookup the map slot starts as null, so each HWND gets one wrapper per thread
    // until AfxDeleteTempMaps frees them all.
    CWnd*& pTemp = (*state.pTempWnds)[hWnd];
    if (!pTemp) {
        pTemp = new CWnd;
        pTemp->m_hWnd = hWnd;
    }
    return pTemp;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // Refuses a null handle and an object already tied to a window, and touches no map entry in
    // either case.
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    MapPermanent(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
        UnmapPermanent(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    WNDPROC pfnOld = (WNDPROC)::GetWindowLongPtrA(hWnd, GWLP_WNDPROC);
    // A window whose class already uses AfxWndProc keeps it, and a null m_pfnSuper sends default
    // processing to DefWindowProcA. Any other procedure is saved and chained to.
    if (pfnOld != AfxWndProc) {
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
        m_pfnSuper = pfnOld;
    } else {
        m_pfnSuper = nullptr;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), nID);
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // Puts the old procedure back only while AfxWndProc is still installed, so a procedure set
    // later by other code is not overwritten.
    if (m_pfnSuper && m_hWnd && (WNDPROC)::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == AfxWndProc)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

// ---------------------------------------------------------------------------
// CWnd: creation and destruction

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // Create always adds WS_CHILD and passes no extended style.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, (LPVOID)pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns the rectangle into a position and a size: (10, 20, 110, 70) gives x 10, y 20, width
    // 100, height 50.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle,
                    rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    AfxInitCommonControls();
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // PreCreateWindow may rewrite cs, so the window is built from cs rather than the arguments. A
    // refusal ends the object just as a destroyed window would.
    if (!PreCreateWindow(cs)) {
        AfxForgetMainWnd(this);
        PostNcDestroy();
        return FALSE;
    }

    bool bAttached;
    HWND hWnd;
    {
        // Ties this object to the new window through the CBT hook. The inner scope removes the
        // hook right after creation, and Attached is read before the destructor resets the state.
        CWndCreation creation(this);
        hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                 cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
        bAttached = creation.Attached();
    }
    if (!hWnd) {
        // When the window existed for a while, WM_NCDESTROY has already
        // called PostNcDestroy (a frame is gone now); otherwise do it here,
        // so a failed creation always ends the same way.
        if (!bAttached) {
            AfxForgetMainWnd(this);
            PostNcDestroy();
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without a class name, a default class is registered: double-click messages, the arrow cursor
    // and the window colour as background.
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1));
    }
    // AfxRegisterWndClass returns null on failure, which turns into a refused creation.
    return cs.lpszClass != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    // FALSE when no window is attached.
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// Does nothing here. Overrides may delete the object, which is why callers run it last.
void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroyFinal()
{
    AfxForgetMainWnd(this);     // the main window is gone: the message loop ends
    // Clears m_hWnd and the map entry before PostNcDestroy, which may delete this.
    UnsubclassWindow();
    PostNcDestroy();
}

// ---------------------------------------------------------------------------
// CWnd: message processing

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // A window with no tied object gets plain default processing.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);

    AfxThreadState& state = AfxGetThreadState();
    // Saved and restored around the call because handlers may send messages that re-enter here.
    // Default() after such a send still sees this message.
    MSG msgSaved = state.msgCur;
    state.msgCur.hwnd = hWnd;
    state.msgCur.message = nMsg;
    state.msgCur.wParam = wParam;
    state.msgCur.lParam = lParam;
    LRESULT lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    // Checks m_hWnd because a handler may have detached the object. The final cleanup runs after
    // the handlers of WM_NCDESTROY.
    if (nMsg == WM_NCDESTROY && pWnd->m_hWnd == hWnd)
        pWnd->OnNcDestroyFinal();
    // Restored from the local copy, because PostNcDestroy may already have deleted pWnd, which is
    // not touched again.
    state.msgCur = msgSaved;
    return lResult;
}

const MSG* CWnd::GetCurrentMessage()
{
    return &AfxGetThreadState().msgCur;
}

LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetThreadState().msgCur;
    // Reads the message from the thread state, so it means something only inside a handler of the
    // message that AfxWndProc is dispatching.
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Chains to the procedure replaced by SubclassWindow, keeping a control's own behaviour.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        // A handled command returns 0 to its sender.
        if (OnCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        LRESULT lResult = 0;
        if (OnNotify(wParam, lParam, &lResult)) {
            *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        // An owner-drawn control draws itself (reflection); menus go to the map.
        LPDRAWITEMSTRUCT lpDIS = (LPDRAWITEMSTRUCT)lParam;
        // Menu items have no child window to reflect to, and pChild != this keeps a control from
        // being asked about its own message.
        if (lpDIS && lpDIS->CtlType != ODT_MENU) {
            CWnd* pChild = FromHandlePermanent(lpDIS->hwndItem);
            if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, pResult))
                return TRUE;
        }
        break;
    }
    }

    // Plain messages are looked up with code 0 and ID 0, so their map entries must match both.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    CWnd* self = this;
    LRESULT lResult = 0;
    switch (e->nSig) {
    case AfxSig_is:
        lResult = (self->*AfxPmsgAs<int (CWnd::*)(LPCREATESTRUCT)>(e->pfn))((LPCREATESTRUCT)lParam);
        break;
    case AfxSig_vv:
        (self->*AfxPmsgAs<void (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_bD: {
        // A stack CDC wraps the sender's HDC. Detaching before it goes out of scope keeps ~CDC
        // from deleting a DC it does not own.
        CDC dc;
        dc.Attach((HDC)wParam);
        lResult = (self->*AfxPmsgAs<BOOL (CWnd::*)(CDC*)>(e->pfn))(&dc);
        dc.Detach();
        break;
    }
    case AfxSig_vwii:
        (self->*AfxPmsgAs<void (CWnd::*)(UINT, int, int)>(e->pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vW:
        (self->*AfxPmsgAs<void (CWnd::*)(CWnd*)>(e->pfn))(FromHandle((HWND)wParam));
        break;
    case AfxSig_vt:
        (self->*AfxPmsgAs<void (CWnd::*)(UINT_PTR)>(e->pfn))((UINT_PTR)wParam);
        break;
    case AfxSig_vOWNER:
        (self->*AfxPmsgAs<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e->pfn))((int)wParam, (LPDRAWITEMSTRUCT)lParam);
        // Tells the sender the item was handled.
        lResult = TRUE;
        break;
    case AfxSig_vwwh:
        (self->*AfxPmsgAs<void (CWnd::*)(UINT, UINT, HMENU)>(e->pfn))(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam);
        break;
    case AfxSig_vwp:
        (self->*AfxPmsgAs<void (CWnd::*)(UINT, CPoint)>(e->pfn))(
            (UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        break;
    case AfxSig_lwl:
        lResult = (self->*AfxPmsgAs<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
        break;
    default:
        // An unknown signature reports the message as unhandled, so WindowProc falls back to
        // DefWindowProc.
        return FALSE;
    }
    *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    // A control notification carries the control's window in lParam. A null lParam means a menu or
    // accelerator.
    if (hWndCtrl) {
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        LRESULT lResult = 0;
        // The sending control first gets the chance to handle its own notification.
        if (pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &lResult))
            return TRUE;
    } else {
        nCode = CN_COMMAND;     // a menu item (0) or an accelerator (1)
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = (NMHDR*)lParam;
    HWND hWndCtrl = pNMHDR->hwndFrom;
    if (hWndCtrl) {
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        // As with commands, the sending control may handle its own notification first.
        if (pChild && pChild != this && pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
            return TRUE;
    }
    AFX_NOTIFY notify = { pResult, pNMHDR };
    // code goes in the low word and WM_NOTIFY in the high word, as OnCmdMsg decodes them. The
    // handler writes its answer through pResult.
    return OnCmdMsg((UINT)pNMHDR->idFrom, (int)MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    // DoDataExchange returns nothing, so this reports TRUE whatever happened.
    return TRUE;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, AfxSig_end, nullptr } };
    // CWnd's empty map links to CCmdTarget's, continuing the chain that FindMessageEntry walks.
    static const AFX_MSGMAP map = { &CCmdTarget::GetThisMessageMap, &entries[0] };
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Default handlers
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// Each default handler passes on the current message through Default, so calling one outside the
// dispatch of its own message forwards whatever message is current instead.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }

// ---------------------------------------------------------------------------
// CWnd: the rest

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = GetStyle();
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    // When nothing changes, nothing is written and the result is FALSE.
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (LONG_PTR)dwNewStyle);
    // nFlags is added to flags that keep position, size and Z order, such as SWP_FRAMECHANGED to
    // make a frame style take effect.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = GetExStyle();
    DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, (LONG_PTR)dwNewStyle);
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect rcArea;
    HWND hOwner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A child is centred in its parent's client area, a top-level window over its owner, and any
    // other window in the work area.
    if (GetStyle() & WS_CHILD)
        ::GetClientRect(::GetParent(m_hWnd), &rcArea);
    else if (hOwner)
        ::GetWindowRect(hOwner, &rcArea);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    CRect rc;
    GetWindowRect(&rc);
    // Example: an area from 0 to 800 and a window 200 pixels wide give x 300. A window wider than
    // the area starts left of rcArea.left.
    int x = rcArea.left + (rcArea.Width() - rc.Width()) / 2;
    int y = rcArea.top + (rcArea.Height() - rc.Height()) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    // One extra byte holds the NUL that GetWindowTextA writes. The count it returns, not n, sets
    // the length, in case the text has since got shorter.
    std::string s((size_t)n + 1, '\0');
    n = ::GetWindowTextA(m_hWnd, &s[0], n + 1);
    rString = CString(s.data(), n);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    // When the control is missing, the string is emptied and 0 returned.
    if (!hItem) {
        rString.Empty();
        return 0;
    }
    // FromHandle may make a temporary wrapper, freed by the next AfxDeleteTempMaps.
    FromHandle(hItem)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // bRedraw travels in the lParam of WM_SETFONT.
    SendMessage(WM_SETFONT, (WPARAM)(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
    // Null when WM_GETFONT returns no font, which a control does while it uses the system font.
    return hFont ? CFont::FromHandle(hFont) : nullptr;
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? (HRGN)prgnUpdate->GetSafeHandle() : nullptr, flags);
}

CDC* CWnd::GetDC()
{
    // Pair with ReleaseDC on this same window.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // A null pDC releases nothing and returns 0.
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        ::SendMessageA(hChild, message, wParam, lParam);
        // Recurses only into children that have children of their own, through wrappers that may
        // be temporary.
        if (bDeep && ::GetWindow(hChild, GW_CHILD))
            FromHandle(hChild)->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // A null caption falls back to the application's name.
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    // Climbs while the window has WS_CHILD. The first window without it is the answer, or null if
    // the chain ends first.
    while (hWnd && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return FromHandle(hWnd);
}
