#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

// The window's tests run on this thread, with COM as the file dialogs and the folder browser
// need it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int result = RUN_ALL_TESTS();
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
