// The browser module on Windows: the system's WebBrowser control, hosted over
// COM in a native child window of the search window's box.
#include "search/browserbox.h"

#include <QObject>
#include <QResizeEvent>
#include <QWidget>

#include <windows.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ole2.h>

namespace orvo::search {
namespace {

// A BSTR that frees itself.
class Bstr {
public:
    // SysAllocString copies up to the terminating null that QString::utf16() supplies, and the
    // copy is freed by the destructor.
    explicit Bstr(const QString &text)
        : m_value(SysAllocString(reinterpret_cast<const OLECHAR *>(text.utf16())))
    {
    }
    Bstr() = default;
    ~Bstr() { SysFreeString(m_value); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    // A getter writes into the slot without anything being freed first, so this is used only on a
    // Bstr that holds nothing yet, as address() and pageText() do.
    BSTR *out() { return &m_value; }
    BSTR get() const { return m_value; }
    // The length comes from SysStringLen rather than from a null terminator; a null BSTR gives an
    // empty QString.
    QString text() const
    {
        return m_value ? QString::fromWCharArray(m_value, int(SysStringLen(m_value))) : QString();
    }

private:
    BSTR m_value = nullptr;
};

// A COM interface pointer that releases itself.
template <typename I> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;
    I *operator->() const { return m_p; }
    I *get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Any interface already held is released before the slot is handed to a COM call, and the
    // reference that call returns becomes this ComPtr's to release.
    I **out()
    {
        reset();
        return &m_p;
    }
    // This is for CoCreateInstance and QueryInterface, which take void **; it goes through out(),
    // so it also releases what was held.
    void **outVoid() { return reinterpret_cast<void **>(out()); }
    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    I *m_p = nullptr;
};

// The container side of the control: its client site, the in-place site and
// frame it is activated in, and the sink of its events. It lives as long as
// its box, which releases the control before it goes, so its reference count
// only answers COM's questions.
class BrowserSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
public:
    BrowserSite(QWidget *host, BrowserBox::Events events) : m_host(host), m_events(std::move(events)) {}
    virtual ~BrowserSite() = default;

    // QWidget::winId() creates the native handle if the widget has none yet; ComBrowser asks for
    // one with WA_NativeWindow.
    HWND window() const { return reinterpret_cast<HWND>(m_host->winId()); }
    // Qt sizes are device-independent while the control works in physical pixels, so they are
    // scaled: an 800x600 host at ratio 1.5 gives a 1200x900 rectangle. The origin is 0,0 because
    // the control fills the host's own window.
    RECT hostRect() const
    {
        const qreal ratio = m_host->devicePixelRatioF();
        return RECT{0, 0, LONG(m_host->width() * ratio), LONG(m_host->height() * ratio)};
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void **object) override
    {
        // Each pair of IIDs is answered through the base that carries that interface. IUnknown
        // gets the IOleClientSite pointer every time, so COM identity checks see one object.
        // DWebBrowserEvents2 is answered with IDispatch, since its events arrive through Invoke.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite *>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite *>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame *>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *object = static_cast<IDispatch *>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // A successful query adds a reference, as COM requires of every interface handed out.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    // The count is never acted on; the site is a member of ComBrowser and is destroyed with it.
    STDMETHODIMP_(ULONG) Release() override { return --m_references; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **moniker) override
    {
        *moniker = nullptr;
        return E_NOTIMPL;
    }
    // With no container, the control treats itself as standing alone.
    STDMETHODIMP GetContainer(IOleContainer **container) override
    {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND *handle) override
    {
        *handle = window();
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        *frame = static_cast<IOleInPlaceFrame *>(this);
        // The caller owns the frame pointer it receives and releases it, so a reference is added
        // for it.
        AddRef();
        *document = nullptr;
        *position = *clip = hostRect();
        // There is no MDI, the host window doubles as the frame window, and no accelerator table
        // is given.
        info->fMDIApp = FALSE;
        info->hwndFrame = window();
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no menus, tools or borders.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject *, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control the frame did not use the keystroke, so the control handles it
    // itself.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's events (DWebBrowserEvents2).
    STDMETHODIMP GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    // Every dispatch id goes to event(), and S_OK is returned even for the ones it ignores.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                        UINT *) override
    {
        event(id, params);
        return S_OK;
    }

private:
    // Arguments come last first.
    static QString textArgument(const DISPPARAMS *params, UINT fromLast)
    {
        // DISPPARAMS stores arguments in reverse, so index 0 is the last parameter. A null params
        // or an index past cArgs gives an empty string.
        if (!params || fromLast >= params->cArgs)
            return {};
        const VARIANT &v = params->rgvarg[fromLast];
        if (v.vt == VT_BSTR && v.bstrVal)
            return QString::fromWCharArray(v.bstrVal, int(SysStringLen(v.bstrVal)));
        // The argument may also come by reference, as a pointer to a BSTR.
        if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal && *v.pbstrVal)
            return QString::fromWCharArray(*v.pbstrVal, int(SysStringLen(*v.pbstrVal)));
        return {};
    }

    void event(DISPID id, DISPPARAMS *params)
    {
        switch (id) {
        case DISPID_DOCUMENTCOMPLETE:
            if (m_events.loaded)
                m_events.loaded();
            break;
        case DISPID_STATUSTEXTCHANGE:
            if (m_events.statusText)
                m_events.statusText(textArgument(params, 0));
            break;
        case DISPID_NEWWINDOW3: {
            // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl):
            // the page goes to the user's browser, never to a window of the control's.
            if (params && params->cArgs >= 5 && params->rgvarg[3].vt == (VT_BOOL | VT_BYREF))
                *params->rgvarg[3].pboolVal = VARIANT_TRUE;
            // Index 0 is bstrUrl, the last parameter. The cancel above is set whether or not the
            // URL is valid, and an empty URL fails QUrl::isValid, so nothing is opened for it.
            const QUrl url(textArgument(params, 0));
            if (m_events.openOutside && url.isValid())
                m_events.openOutside(url);
            break;
        }
        default:
            break;
        }
    }

    // This is not owned: it is the ComBrowser holding this site, which outlives it.
    QWidget *m_host;
    BrowserBox::Events m_events;
    // The count starts at 1 for the owning ComBrowser's implicit hold.
    ULONG m_references = 1;
};

// The box is the native window the control sits in, keeping the control's
// size its own; it belongs to the parent it was made with.
class ComBrowser : public QWidget, public BrowserBox {
public:
    // The box gets its own HWND to parent the control, without forcing native windows on its
    // ancestors. S_FALSE from OleInitialize, when the thread already has OLE, also counts as
    // success and also needs its OleUninitialize.
    ComBrowser(QWidget *parent, BrowserBox::Events events) : QWidget(parent), m_site(this, std::move(events))
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        m_oleReady = SUCCEEDED(OleInitialize(nullptr));
    }
    ~ComBrowser() override
    {
        // The event sink is disconnected first, so no event reaches the site while the control is
        // being torn down.
        if (m_eventPoint)
            m_eventPoint->Unadvise(m_eventCookie);
        m_eventPoint.reset();
        m_browser.reset();
        // The control is closed and its client site cleared before m_site is destroyed, so the
        // control keeps no pointer to it. OleUninitialize comes last, after every interface is
        // released.
        if (m_control) {
            m_control->Close(OLECLOSE_NOSAVE);
            m_control->SetClientSite(nullptr);
        }
        m_control.reset();
        if (m_oleReady)
            OleUninitialize();
    }

    // Makes the control and activates it in its window; false when the
    // system cannot make one.
    bool create()
    {
        // On any failure the partly set up members stay, and the destructor undoes them once
        // createBrowser deletes the box.
        if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    m_control.outVoid())))
            return false;
        // The site is set before activation because DoVerb calls back into it for the window and
        // rectangles.
        m_control->SetClientSite(static_cast<IOleClientSite *>(&m_site));
        // This tells OLE that the object is embedded in a container.
        OleSetContainedObject(m_control.get(), TRUE);
        RECT rect = m_site.hostRect();
        if (FAILED(m_control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                     static_cast<IOleClientSite *>(&m_site), 0, m_site.window(), &rect)))
            return false;
        // navigate, back and the other BrowserBox methods use m_browser without a check; they are
        // reached only through a box for which create returned true.
        if (FAILED(m_control->QueryInterface(IID_IWebBrowser2, m_browser.outVoid())))
            return false;
        // Script errors of the pages are theirs, not questions for the user.
        m_browser->put_Silent(VARIANT_TRUE);
        // Events are optional: if the connection point is missing, create still succeeds and the
        // box simply reports nothing.
        ComPtr<IConnectionPointContainer> points;
        if (SUCCEEDED(m_control->QueryInterface(IID_IConnectionPointContainer, points.outVoid())) &&
            SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, m_eventPoint.out())))
            m_eventPoint->Advise(static_cast<IDispatch *>(&m_site), &m_eventCookie);
        return true;
    }

    QWidget *widget() override { return this; }

    void navigate(const QUrl &address) override
    {
        // A VT_EMPTY variant stands for each optional Navigate argument: flags, target frame, post
        // data and headers.
        VARIANT none;
        VariantInit(&none);
        // FullyEncoded keeps the percent escapes that searchAddress produced.
        Bstr url(address.toString(QUrl::FullyEncoded));
        m_browser->Navigate(url.get(), &none, &none, &none, &none);
    }
    QUrl address() const override
    {
        Bstr url;
        // A failed read gives an empty QUrl.
        if (FAILED(m_browser->get_LocationURL(url.out())))
            return {};
        return QUrl(url.text());
    }
    void back() override { m_browser->GoBack(); }
    void forward() override { m_browser->GoForward(); }
    void refresh() override { m_browser->Refresh(); }
    void stop() override { m_browser->Stop(); }

    void saveAs(const QString &path) override
    {
        // The path travels as a VT_BSTR variant, and VariantClear frees that BSTR after ExecWB
        // returns.
        VARIANT target;
        VariantInit(&target);
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(path.utf16()));
        m_browser->ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DONTPROMPTUSER, &target, nullptr);
        VariantClear(&target);
    }

    // The text is read at once through the document's body, so receiver runs before this returns.
    // It gets an empty string when there is no document, no HTML document or no body.
    void pageText(std::function<void(const QString &)> receiver) override
    {
        ComPtr<IDispatch> document;
        ComPtr<IHTMLDocument2> html;
        ComPtr<IHTMLElement> body;
        Bstr text;
        if (SUCCEEDED(m_browser->get_Document(document.out())) && document &&
            SUCCEEDED(document->QueryInterface(IID_IHTMLDocument2, html.outVoid())) &&
            SUCCEEDED(html->get_body(body.out())) && body)
            body->get_innerText(text.out());
        receiver(text.text());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The control is resized after Qt has applied the new size, so hostRect reads the new
        // size.
        fit();
    }
    // The control paints the whole window itself.
    QPaintEngine *paintEngine() const override { return nullptr; }

private:
    void fit()
    {
        ComPtr<IOleInPlaceObject> inPlace;
        // This does nothing before create has made the control; both the position and the clip
        // rectangle are set to the whole host.
        if (m_control && SUCCEEDED(m_control->QueryInterface(IID_IOleInPlaceObject, inPlace.outVoid()))) {
            const RECT rect = m_site.hostRect();
            inPlace->SetObjectRects(&rect, &rect);
        }
    }

    BrowserSite m_site;
    // This records whether OleInitialize succeeded, so that only a successful call is paired with
    // OleUninitialize.
    bool m_oleReady = false;
    ComPtr<IOleObject> m_control;
    ComPtr<IWebBrowser2> m_browser;
    ComPtr<IConnectionPoint> m_eventPoint;
    // The cookie from Advise, given back to Unadvise in the destructor.
    DWORD m_eventCookie = 0;
};

} // namespace

class ComBrowserModule : public QObject, public BrowserModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoBrowserModule_iid)
    Q_INTERFACES(orvo::search::BrowserModule)

public:
    // The caller owns the returned box. When create fails the box is deleted here, its destructor
    // releasing whatever was set up, and null is returned.
    BrowserBox *createBrowser(QWidget *parent, BrowserBox::Events events) override
    {
        auto *browser = new ComBrowser(parent, std::move(events));
        if (browser->create())
            return browser;
        delete browser;
        return nullptr;
    }
};

} // namespace orvo::search

#include "comwebbrowser.moc"
