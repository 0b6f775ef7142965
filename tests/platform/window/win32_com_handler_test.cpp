/*
 * Tests com_handler, which wraps a callable as a COM object for one WebView2 handler interface.
 * Invoke passes its arguments to the callable and returns the callable's HRESULT. QueryInterface
 * answers only for the given IID and IUnknown. The reference count starts at one, and the object,
 * with everything its callable captured, is destroyed when the count reaches zero. adopt_com takes
 * over a raw object made with new without adding a reference.
 */
#include "platform/window/win32_com_handler.h"

#include <WebView2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace paneloom::platform::window {
namespace {

using Microsoft::WRL::ComPtr;

TEST(ComHandler, calls_its_function_with_the_callers_arguments) {
  HRESULT seen = S_OK;
  std::wstring result;
  auto handler = com_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      IID_ICoreWebView2ExecuteScriptCompletedHandler, [&](HRESULT error, LPCWSTR json) {
        seen = error;
        result = json;
        return E_ABORT;
      });
  // Invoke returns the callable's own result, here E_ABORT, not S_OK.
  EXPECT_EQ(handler->Invoke(E_FAIL, L"[1,2]"), E_ABORT);
  EXPECT_EQ(seen, E_FAIL);
  EXPECT_EQ(result, L"[1,2]");
}

TEST(ComHandler, answers_only_for_its_own_interface_and_iunknown) {
  auto handler = com_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      IID_ICoreWebView2ExecuteScriptCompletedHandler, [](HRESULT, LPCWSTR) { return S_OK; });
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.GetAddressOf())), S_OK);
  // The IUnknown query returns the handler's own pointer, as COM identity needs.
  EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(handler.Get()));
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> same;
  EXPECT_EQ(handler->QueryInterface(IID_ICoreWebView2ExecuteScriptCompletedHandler,
                                    reinterpret_cast<void**>(same.GetAddressOf())),
            S_OK);
  // A non-null start value, so the test can see the out parameter cleared on failure.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(handler->QueryInterface(IID_ICoreWebView2WebMessageReceivedEventHandler, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // A null out pointer is answered with E_POINTER.
  EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ComHandler, ends_with_its_last_reference) {
  auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;
  ICoreWebView2ExecuteScriptCompletedHandler* raw = nullptr;
  {
    auto handler = com_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        IID_ICoreWebView2ExecuteScriptCompletedHandler,
        [captured = std::move(captured)](HRESULT, LPCWSTR) { return S_OK; });
    raw = handler.Get();
    // AddRef returning 2 shows that the count started at 1, held by the handler's ComPtr.
    EXPECT_EQ(raw->AddRef(), 2u);  // a caller keeping it for later
  }
  // Once that ComPtr is gone, the extra reference keeps the object and its capture alive.
  EXPECT_FALSE(watch.expired());
  // The last Release returns 0 and destroys the object together with its captured shared_ptr.
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_TRUE(watch.expired());
}

TEST(ComHandler, an_adopted_object_keeps_only_the_reference_it_came_with) {
  auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;
  auto* raw = new ComHandler<ICoreWebView2ExecuteScriptCompletedHandler>(
      IID_ICoreWebView2ExecuteScriptCompletedHandler,
      [captured = std::move(captured)](HRESULT, LPCWSTR) { return S_OK; });
  { const auto held = adopt_com(raw); }
  // Had adopt_com added a reference, the object would outlive held and the capture would still be
  // alive.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace paneloom::platform::window
