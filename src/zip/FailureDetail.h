#pragma once

#include <exception>
#include <string>

// The reason behind a failure whose message is a fixed text: the text of the exception that caused
// it. It stays tied to the message it explains, so a later failure with a message of its own never
// shows an earlier failure's reason.
class FailureDetail
{
public:
    // Keeps the exception's text as the reason for the failure reported by `message`.
    void note(const std::string& message, const std::exception& cause);
    // The reason kept for `message`; empty when the failure reported by it had none.
    const std::string& reasonFor(const std::string& message) const;
    void clear();

private:
    std::string message_;
    std::string reason_;
};
