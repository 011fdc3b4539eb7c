#pragma once
// Paths between the C library's narrow encoding, in which the programs take
// and print them, and the wide one of the system's own calls. Windows only.
#include <string>

namespace os {

std::wstring Wide(const std::string& narrow);
std::string Narrow(const std::wstring& wide);
// errno's nearest value for what GetLastError() says.
int ErrnoOfLastError();

}  // namespace os
