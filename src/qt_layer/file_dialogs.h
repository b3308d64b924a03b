#pragma once

// File choosers behind an interface, so that commands that ask for a file can be tested.

#include <QString>
#include <optional>

class QWidget;

namespace qlr::qt_layer {

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen file's path, or nothing when the user cancels.
    virtual std::optional<QString> GetOpenFileName(const QString& caption, const QString& folder,
                                                   const QString& filter) = 0;
    virtual std::optional<QString> GetSaveFileName(const QString& caption, const QString& file,
                                                   const QString& filter) = 0;
};

class QtFileDialogService final : public FileDialogService {
public:
    explicit QtFileDialogService(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<QString> GetOpenFileName(const QString& caption, const QString& folder,
                                           const QString& filter) override;
    std::optional<QString> GetSaveFileName(const QString& caption, const QString& file,
                                           const QString& filter) override;

private:
    QWidget* parent_;
};

// Test double: answers with planned paths (nothing = cancel) and records the requests.
class ScriptedFileDialogService final : public FileDialogService {
public:
    std::optional<QString> answer;
    int asked = 0;
    QString lastFilter;

    std::optional<QString> GetOpenFileName(const QString&, const QString&,
                                           const QString& filter) override {
        ++asked;
        lastFilter = filter;
        return answer;
    }
    std::optional<QString> GetSaveFileName(const QString&, const QString&,
                                           const QString& filter) override {
        ++asked;
        lastFilter = filter;
        return answer;
    }
};

} // namespace qlr::qt_layer
