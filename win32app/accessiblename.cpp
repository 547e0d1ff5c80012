// SPDX-License-Identifier: MIT
#include "accessiblename.h"

#include <commctrl.h>
#include <oleacc.h>

#include <map>

namespace Win32Ui {

namespace {

// Gives controls names and descriptions of the program's choosing by subclassing them and
// answering WM_GETOBJECT with a wrapper around the system's standard accessible object.
// AnnotateControl and AnnotateChildren fill one entry per window handle in a shared map and
// install the subclass when the entry is new. When the client object is asked for, Subclass copies
// the entry into a TNamedAccessible, which answers names and descriptions from that copy and
// passes the rest to the standard object. The entry goes when its window is destroyed.
struct TAnnotation {
    std::wstring Name;
    std::wstring Description;
    std::function<std::wstring(long)> ChildName;
};

// The annotations by control; only the window's own thread touches them.
std::map<HWND, TAnnotation>& Annotations()
{
    // One map for the whole process, made on the first call and used without a lock.
    static std::map<HWND, TAnnotation> annotations;
    return annotations;
}

// The type is tested first because lVal means something only in a VT_I4 variant. CHILDID_SELF is
// 0; child elements count from 1.
bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// Hands out a new BSTR that the receiver has to free with SysFreeString.
HRESULT Text(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The standard object with the name and description replaced for the control itself.
class TNamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to inner without an AddRef; the last Release gives it
    // back. The annotation is this object's own copy, so a later AnnotateControl shows only in
    // objects made after it.
    TNamedAccessible(IAccessible* inner, TAnnotation annotation)
        : inner_(inner)
        , annotation_(std::move(annotation))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (!out)
            return E_POINTER;
        // These three have to lead to the wrapper: a client that got the standard object for one
        // of them would read the names unreplaced.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch)
            || IsEqualIID(id, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // IEnumVARIANT, IOleWindow and the like are the standard object's.
        return inner_->QueryInterface(id, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        // The count is kept in a local because after "delete this" no member may be read any more,
        // references_ included.
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        return inner_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(
        REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return inner_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
        DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return inner_->Invoke(member, id, locale, flags, parameters, result, exception, argument);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return inner_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        return inner_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        return inner_->get_accChild(child, out);
    }
    // Tries the control's own name, then ChildName, then the standard object. With a ChildName
    // set, child 3 of a list is asked for as ChildName(3); an empty answer falls through to the
    // standard name.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (IsSelf(child) && !annotation_.Name.empty())
            return Text(annotation_.Name, name);
        if (child.vt == VT_I4 && child.lVal > 0 && annotation_.ChildName) {
            const std::wstring given = annotation_.ChildName(child.lVal);
            if (!given.empty())
                return Text(given, name);
        }
        return inner_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return inner_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        // An empty description counts as not given, so a control annotated with a name alone keeps
        // the standard description.
        if (IsSelf(child) && !annotation_.Description.empty())
            return Text(annotation_.Description, description);
        return inner_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return inner_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return inner_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return inner_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return inner_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return inner_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return inner_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return inner_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(
        LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override
    {
        return inner_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return inner_->accDoDefaultAction(child);
    }
    // Goes to the standard object and leaves annotation_ as it is, so an annotated name still wins
    // in get_accName.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return inner_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return inner_->put_accValue(child, value);
    }

private:
    // Private, so that the object can only live on the heap and end through Release.
    ~TNamedAccessible() = default;

    IAccessible* inner_;
    TAnnotation annotation_;
    // Starts at 1 for the creator, which has to call Release once when it is done.
    LONG references_ = 1;
};

// Procedure and id together identify a subclass, so installing and removing have to use the same
// pair.
constexpr UINT_PTR kSubclassId = 0x5a6f;

// Runs before the control's own procedure for each of its messages; what it does not answer goes
// on through DefSubclassProc.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    // The object id is a negative 32-bit number, so lParam is narrowed to LONG before comparing;
    // in a 64-bit program its upper half may not match.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        const auto found = Annotations().find(window);
        IAccessible* standard = nullptr;
        // Without an entry or a standard object the message takes the default way, and the control
        // answers as if it had no annotation.
        if (found != Annotations().end()
            && SUCCEEDED(CreateStdAccessibleObject(
                window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard)))) {
            auto* named = new TNamedAccessible(standard, found->second);
            // LresultFromObject holds its own reference for the client, so the creator's is
            // dropped right after. If it fails, that Release destroys the wrapper and the standard
            // object's reference with it.
            const LRESULT result = LresultFromObject(IID_IAccessible, wParam, named);
            named->Release();
            return result;
        }
    }
    // The last message a window receives. Windows may give the handle to a new window later, which
    // would inherit the name if the entry stayed.
    if (message == WM_NCDESTROY) {
        Annotations().erase(window);
        RemoveWindowSubclass(window, Subclass, kSubclassId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

// Leaves a ChildName set earlier in place, so the two functions can be called in either order.
void AnnotateControl(HWND control, const std::wstring& name, const std::wstring& description)
{
    if (!control)
        return;
    // Has to be asked before operator[], which inserts the missing entry and would make each
    // control look known.
    const bool known = Annotations().count(control) != 0;
    TAnnotation& annotation = Annotations()[control];
    annotation.Name = name;
    annotation.Description = description;
    if (!known)
        SetWindowSubclass(control, Subclass, kSubclassId, 0);
    // Tells screen readers that a name they may have read already is out of date.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

// childName is kept and called at each name query, also by copies in objects already handed out,
// so whatever it refers to has to outlive them. Control name and description stay untouched; an
// entry made here has both empty, which leaves the standard ones in force.
void AnnotateChildren(HWND control, std::function<std::wstring(long childId)> childName)
{
    if (!control)
        return;
    const bool known = Annotations().count(control) != 0;
    Annotations()[control].ChildName = std::move(childName);
    if (!known)
        SetWindowSubclass(control, Subclass, kSubclassId, 0);
}

} // namespace Win32Ui
