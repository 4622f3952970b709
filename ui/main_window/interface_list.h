#pragma once
// The entries of the local interface box: all interfaces (empty), loopback and this machine's
// addresses, sorted as texts.

#include <QString>
#include <QStringList>

namespace lf::ui {

struct InterfaceEntries {
    QStringList entries;
    bool resolved = false;  // the machine's own addresses could be found
};

InterfaceEntries LocalInterfaceEntries();
// Adds the empty entry and loopback to the addresses, sorts them and drops duplicates.
InterfaceEntries MakeInterfaceEntries(const QStringList& addresses, bool resolved);

// The entry to select after filling: the first that begins with the remembered text when that is
// not empty, else the first entry; -1 (none) when the addresses could not be resolved.
int ChooseInterfaceEntry(const InterfaceEntries& entries, const QString& remembered);

}  // namespace lf::ui
