#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ondrix {

// What a request is answered with: an HTTP status and a JSON body. A refusal
// carries {"error": text}.
struct ControlReply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();

    static ControlReply Ok(nlohmann::json body = nlohmann::json::object()) {
        return {200, std::move(body)};
    }
    static ControlReply Error(int status, const std::string& text) {
        return {status, nlohmann::json{{"error", text}}};
    }
    bool IsError() const { return status >= 400; }
};

// JSON as sent: non-ASCII escaped, and bytes that are not UTF-8 (a path
// may hold any) replaced rather than thrown at.
inline std::string JsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace ondrix
