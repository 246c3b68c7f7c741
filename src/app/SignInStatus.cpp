/*
 * Keeps the not-signed-in reason in one function-local static string, made on first use and shared
 * by both accessors.
 */
#include "app/SignInStatus.h"

#include <utility>

namespace app {

namespace {
std::string& reason() {
    static std::string text;
    return text;
}
}  // namespace

const std::string& notSignedInReason() { return reason(); }

void setNotSignedInReason(std::string text) { reason() = std::move(text); }

}  // namespace app
