// The table of tray icon numbers by the port's last digit.
#include "tray_icon_choice.h"

namespace {

// Index: last digit; { connected, disconnected }.
constexpr int kIcons[10][2] = {{152, 156}, {143, 144}, {145, 155}, {154, 157}, {146, 158},
                               {147, 159}, {148, 160}, {149, 161}, {150, 162}, {151, 163}};
constexpr int kPort22[2] = {166, 165};
constexpr int kUnknownPort = 164;

}  // namespace

int TrayIconId(const std::string& port, bool disconnected) {
    if (port.empty()) return kUnknownPort;
    const char last = port.back();
    if (last < '0' || last > '9') return kUnknownPort;
    if (port.size() >= 2 && port.compare(port.size() - 2, 2, "22") == 0) return kPort22[disconnected ? 1 : 0];
    return kIcons[last - '0'][disconnected ? 1 : 0];
}

bool IsDisconnectedIcon(int id) {
    for (const auto& pair : kIcons)
        if (pair[1] == id) return true;
    return id == kPort22[1];
}
