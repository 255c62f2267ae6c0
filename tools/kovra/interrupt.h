#pragma once
// Ctrl+C as a request to stop, for a command that writes a file: instead of the process ending
// where it stands (and leaving its half-written file beside the target), the work asks
// requested() between steps and stops cleanly.
namespace kovra {

class InterruptRequest {
public:
    InterruptRequest();  // from now on Ctrl+C sets the request
    ~InterruptRequest(); // Ctrl+C ends the process again
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;

    static bool requested();
};

} // namespace kovra
