#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "control/ControlRequest.h"
#include "recording/FileLifecycle.h"

// A request body as any client may send it, to every endpoint's parser: the
// first byte picks the endpoint. What is accepted must keep the rules the
// commands rely on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    using ondrix::ControlRequest;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            const auto parsed = ControlRequest::File(body);
            if (const auto* request = std::get_if<ondrix::FileRequest>(&parsed)) {
                if (request->name && !ControlRequest::IsSafeName(*request->name)) __builtin_trap();
                if (request->folder && !ControlRequest::IsSafeFolder(*request->folder)) {
                    __builtin_trap();
                }
                // The name the file gets stays one component of its folder.
                const std::string name = request->name.value_or("x");
                const std::string path = ondrix::FileLifecycle::WithExtension("/f/" + name);
                if (path.find('/', 3) != std::string::npos) __builtin_trap();
                if (request->patient.size() > ControlRequest::kMaxField) __builtin_trap();
            }
            break;
        }
        case 1: {
            const auto parsed = ControlRequest::Annotation(body);
            if (const auto* request = std::get_if<ondrix::AnnotationRequest>(&parsed)) {
                if (request->text.empty() || ControlRequest::HasControlCharacter(request->text)) {
                    __builtin_trap();
                }
            }
            break;
        }
        case 2:
            (void)ControlRequest::Write(body);
            break;
        default:
            (void)ControlRequest::Options(body);
            (void)ControlRequest::Birthdate(body);
            break;
    }
    return 0;
}
