#pragma once

#include <string>
#include <utility>

namespace trelvo::cli {

// How one line of an edit script went: done, or failed with the reason that
// stops the script.
class [[nodiscard]] EditStatus {
public:
    static EditStatus done() { return EditStatus(); }
    static EditStatus failed(std::string reason) { return EditStatus(std::move(reason)); }

    bool ok() const { return !failed_; }
    const std::string& reason() const { return reason_; }

private:
    EditStatus() = default;
    explicit EditStatus(std::string reason) : reason_(std::move(reason)), failed_(true) {}

    std::string reason_;
    bool failed_ = false;
};

}  // namespace trelvo::cli
