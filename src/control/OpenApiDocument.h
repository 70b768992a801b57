#pragma once

#include <string>

namespace ondrix {

// The OpenAPI 3 description of the control server, served at
// GET /api/openapi.json. Pure; any thread.
class OpenApiDocument {
  public:
    // `withQuit`: the program can be ended from the server.
    static std::string Text(bool withQuit);
};

}  // namespace ondrix
