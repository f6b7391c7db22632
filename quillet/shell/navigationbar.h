#pragma once

#include <QList>
#include <QWidget>

class QIcon;
class QToolButton;
class QVBoxLayout;

// The navigation bar on the left of the main window: sections of large picture buttons, one
// section open at a time. Section headers and items are ordinary tool buttons, so they are
// reached with Tab and read by their captions.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(const QString& name, QWidget* parent = nullptr);

    // Adds a section; its header is named <bar>Sections<n>. Returns n.
    int addSection(const QString& caption);
    // Adds an item, named <bar>Sections<n>Items<index>, under section n, below the items before.
    QToolButton* addItem(int section, int index, const QString& caption, const QIcon& icon);

    void openSection(int section);
    int openSectionIndex() const { return open_; }
    QToolButton* sectionHeader(int section) const { return sections_.value(section).header; }

    static constexpr int kWidth = 80;
    static constexpr int kItemHeight = 60;

private:
    struct Section {
        QToolButton* header = nullptr;
        QWidget* page = nullptr;
        QVBoxLayout* items = nullptr;
    };
    QList<Section> sections_;
    QVBoxLayout* layout_;
    int open_ = -1;
};
