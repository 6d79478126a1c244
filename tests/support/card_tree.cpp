#include "support/card_tree.h"

#include <QDir>
#include <QFileInfo>

#include "support/fixture_files.h"

namespace fixture {

bool makeTree(const QString &root, const Tree &tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        if (it.value().isNull()) {
            if (!QDir().mkpath(path))
                return false;
        } else if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeFile(path, it.value())) {
            return false;
        }
    }
    return true;
}

} // namespace fixture
