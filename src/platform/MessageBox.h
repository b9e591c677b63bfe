#pragma once
// Modal message boxes. Without a display the question is logged to stderr and
// the default answer is returned, so headless runs never block.

#include <functional>
#include <string>

namespace plat {

enum class MessageBoxKind { Ok, YesNo, CriticalError };
enum class MessageBoxResult { Ok, Yes, No };

MessageBoxResult ShowMessageBox(const std::wstring& title, const std::wstring& text, MessageBoxKind kind);

// Tests install a handler that records the boxes and answers them; an empty
// function restores the real boxes.
using MessageBoxHandler =
    std::function<MessageBoxResult(const std::wstring& title, const std::wstring& text, MessageBoxKind kind)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace plat
