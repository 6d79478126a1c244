#ifndef SUPPORT_CARD_TREE_H
#define SUPPORT_CARD_TREE_H

#include <QByteArray>
#include <QMap>
#include <QString>

namespace fixture {

// Relative path -> content; a null QByteArray makes a folder instead.
using Tree = QMap<QString, QByteArray>;

// Makes the files and folders of tree below root, with the folders their
// paths need.
bool makeTree(const QString &root, const Tree &tree);

} // namespace fixture

#endif // SUPPORT_CARD_TREE_H
