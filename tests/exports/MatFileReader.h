/*
 * Parses a Matlab level-4 file into a list of variables. Each variable is a header of five int32
 * values, then a NUL-terminated name, then rows times cols doubles stored column by column, all
 * read in host byte order. ReadMatFile walks the bytes to the end, throwing std::runtime_error on
 * a short read, an unknown type, an imaginary part or an unterminated name. MatVariable then gives
 * element and text-row access to the data.
 */
#pragma once

// An independent reader of Matlab level-4 files for the export tests: every
// variable's header fields as written and its doubles in column order.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bdf/ReaderTestSupport.h"

namespace ondrix::testing {

struct MatVariable {
    int32_t type = -1;  // 0 numeric, 1 text
    int32_t rows = 0;
    int32_t cols = 0;
    std::string name;
    std::vector<double> data;

    double At(int32_t row, int32_t col) const {
        // Column-major indexing: with rows = 3, element (1, 2) is data[7]. Out-of-range indices
        // throw through at().
        return data.at(static_cast<std::size_t>(col) * rows + row);
    }
    // Row r of a text matrix.
    std::string Row(int32_t row) const {
        std::string text;
        // A text matrix stores one character code per double, so each is truncated to int before
        // becoming a char.
        for (int32_t c = 0; c < cols; ++c) text += static_cast<char>(static_cast<int>(At(row, c)));
        return text;
    }
};

inline std::vector<MatVariable> ReadMatFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::size_t pos = 0;
    const auto take = [&](void* out, std::size_t n) {
        // Written as size minus pos so it cannot wrap, since pos never passes the size.
        if (bytes.size() - pos < n) throw std::runtime_error("file ends inside a variable");
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
    };
    std::vector<MatVariable> variables;
    // The loop stops exactly at the end, and a trailing partial header throws.
    while (pos < bytes.size()) {
        MatVariable v;
        int32_t imagf = 0;
        int32_t namlen = 0;
        take(&v.type, 4);
        take(&v.rows, 4);
        take(&v.cols, 4);
        take(&imagf, 4);
        take(&namlen, 4);
        // namlen counts the terminator, so it must be at least 1, which also keeps back() below on
        // a non-empty string.
        if (imagf != 0 || namlen < 1 || (v.type != 0 && v.type != 1)) {
            throw std::runtime_error("bad variable header");
        }
        std::string name(static_cast<std::size_t>(namlen), '\0');
        take(name.data(), name.size());
        if (name.back() != '\0') throw std::runtime_error("name not terminated");
        name.pop_back();
        v.name = name;
        v.data.resize(static_cast<std::size_t>(v.rows) * v.cols);
        take(v.data.data(), v.data.size() * sizeof(double));
        variables.push_back(std::move(v));
    }
    return variables;
}

}  // namespace ondrix::testing
