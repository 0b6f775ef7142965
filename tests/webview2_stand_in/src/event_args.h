#pragma once
// The argument objects of the events the stand-in raises, and the request and response of
// WebResourceRequested.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "com_object.h"
#include "text.h"

namespace paneloom::webview2_stand_in {

using Microsoft::WRL::ComPtr;
using nlohmann::json;

// The URI and method of an intercepted request, fixed at construction and read-only to handlers.
class WebResourceRequest final : public ComObject<ICoreWebView2WebResourceRequestUnimplemented> {
 public:
  WebResourceRequest(std::string uri, std::string method)
      : ComObject("WebResourceRequest", {&IID_ICoreWebView2WebResourceRequest}),
        uri_(std::move(uri)),
        method_(std::move(method)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give_text(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return give_text(method_, method); }

 private:
  std::string uri_;
  std::string method_;
};

// A response a handler builds through Environment::CreateWebResourceResponse and puts on the args.
// Status, reason and content can be changed later through the put methods. The header block is
// only set here, as raw "Name: value" lines.
class WebResourceResponse final : public ComObject<ICoreWebView2WebResourceResponseUnimplemented> {
 public:
  WebResourceResponse(IStream* content, int status, std::string reason, std::string headers)
      : ComObject("WebResourceResponse", {&IID_ICoreWebView2WebResourceResponse}),
        content_(content),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  // A null stream clears the content, and fulfilment then sends an empty body.
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
    content_ = content;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    if (status == nullptr) return E_POINTER;
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override { return give_text(reason_, reason); }
  // A null reason becomes an empty string, because utf8 maps null to "".
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
    reason_ = utf8(reason);
    return S_OK;
  }

  /** What the engine fulfils the request with: status, reason, headers and the body (hex). */
  json fulfilment() const;

 protected:
  // Lets go of the stream when the object is dropped.
  void drop() override { content_.Reset(); }

 private:
  ComPtr<IStream> content_;
  int status_;
  std::string reason_;
  std::string headers_;
};

// Starts with no response. A handler that puts one turns the request from a network fetch into a
// fulfilment. If no handler puts one, get_Response gives back null and the request goes to the
// network.
class WebResourceRequestedArgs final
    : public ComObject<ICoreWebView2WebResourceRequestedEventArgsUnimplemented> {
 public:
  WebResourceRequestedArgs(ComPtr<ICoreWebView2WebResourceRequest> request,
                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : ComObject("WebResourceRequestedEventArgs", {&IID_ICoreWebView2WebResourceRequestedEventArgs}),
        request_(std::move(request)),
        context_(context) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    if (request == nullptr) return E_POINTER;
    return request_.CopyTo(request);
  }
  // Before any put, the result is null rather than an error.
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    if (response == nullptr) return E_POINTER;
    return response_.CopyTo(response);
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // Replaces any response an earlier handler put, so the last handler to put one wins.
    response_ = response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    if (context == nullptr) return E_POINTER;
    *context = context_;
    return S_OK;
  }
  /** The response put, if it is one of the stand-in's own. */
  const WebResourceResponse* response() const { return static_cast<WebResourceResponse*>(response_.Get()); }

 protected:
  void drop() override {
    request_.Reset();
    response_.Reset();
  }

 private:
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
};

// Carries a message from the page. json_ is the message already in JSON form, and source_ is the
// origin text the engine reported.
class WebMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgsUnimplemented> {
 public:
  WebMessageArgs(std::string source, std::string json_text)
      : ComObject("WebMessageReceivedEventArgs", {&IID_ICoreWebView2WebMessageReceivedEventArgs}),
        source_(std::move(source)),
        json_(std::move(json_text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return give_text(source_, source); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* text) override { return give_text(json_, text); }
  // The JSON is parsed without exceptions, so a malformed text is discarded and is not a string.
  // For example, "\"hi\"" gives hi, while "{\"a\":1}" gives E_INVALIDARG and leaves *text null.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    const json message = json::parse(json_, nullptr, false);
    if (!message.is_string()) return E_INVALIDARG;  // as documented: the message was not a string
    return give_text(message.get<std::string>(), text);
  }

 private:
  std::string source_;
  std::string json_;
};

// The navigation id lets handlers match this event with the ContentLoading event that carries the
// same id.
class NavigationStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgsUnimplemented> {
 public:
  NavigationStartingArgs(std::string uri, bool user_initiated, bool redirected, std::uint64_t navigation)
      : ComObject("NavigationStartingEventArgs", {&IID_ICoreWebView2NavigationStartingEventArgs}),
        uri_(std::move(uri)),
        user_initiated_(user_initiated),
        redirected_(redirected),
        navigation_(navigation) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give_text(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    return give_flag(user_initiated_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override { return give_flag(redirected_, value); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return give_flag(cancel_, value); }
  // Any non-FALSE value counts, so put_Cancel(2) cancels. The last handler to put a value decides.
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel_ = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (id == nullptr) return E_POINTER;
    *id = navigation_;
    return S_OK;
  }
  // WebView reads this after raising the event and sends it to the engine as the navigation's
  // decision.
  bool cancelled() const { return cancel_; }

 private:
  std::string uri_;
  bool user_initiated_;
  bool redirected_;
  std::uint64_t navigation_;
  bool cancel_ = false;
};

// handled_ starts false. WebView sends its final value to the engine once every handler has run.
class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgsUnimplemented> {
 public:
  NewWindowArgs(std::string uri, bool user_initiated)
      : ComObject("NewWindowRequestedEventArgs", {&IID_ICoreWebView2NewWindowRequestedEventArgs}),
        uri_(std::move(uri)),
        user_initiated_(user_initiated) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give_text(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    return give_flag(user_initiated_, value);
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return give_flag(handled_, value); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled_ = value != FALSE;
    return S_OK;
  }
  bool handled() const { return handled_; }

 private:
  std::string uri_;
  bool user_initiated_;
  bool handled_ = false;
};

// Tells handlers whether an error page is loading, and for which navigation id.
class ContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgsUnimplemented> {
 public:
  ContentLoadingArgs(bool error_page, std::uint64_t navigation)
      : ComObject("ContentLoadingEventArgs", {&IID_ICoreWebView2ContentLoadingEventArgs}),
        error_page_(error_page),
        navigation_(navigation) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override { return give_flag(error_page_, value); }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (id == nullptr) return E_POINTER;
    *id = navigation_;
    return S_OK;
  }

 private:
  bool error_page_;
  std::uint64_t navigation_;
};

// Carries only the failure kind. WebView chooses it from the engine event that reported the exit.
class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgsUnimplemented> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : ComObject("ProcessFailedEventArgs", {&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    if (kind == nullptr) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

}  // namespace paneloom::webview2_stand_in
