#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

// Finds a child widget (or timer...) by object name; fails the test when absent.
template <typename T = QWidget> T* child(QObject* root, const QString& name)
{
    T* w = root->findChild<T*>(name);
    if (!w)
        qFatal("no child %s", qPrintable(name));
    return w;
}
