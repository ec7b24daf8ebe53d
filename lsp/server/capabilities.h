// What the server announces in its initialize result.
#pragma once

#include <QJsonObject>

namespace lsp {

QJsonObject serverCapabilities();
QJsonObject serverInfo();

} // namespace lsp
