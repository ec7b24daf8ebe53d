/*
 * Builds the capabilities and server info that the server answers initialize with.
 */
#include "lsp/server/capabilities.h"

#include "lsp/features/semantictokens.h"

#include <QJsonArray>

#ifndef INITDAT_VERSION
// Fallback when the build defines no version.
#define INITDAT_VERSION "unknown"
#endif

namespace lsp {

QJsonObject serverCapabilities()
{
    QJsonObject sync;
    sync.insert(QStringLiteral("openClose"), true);
    sync.insert(QStringLiteral("change"), 2); // incremental
    QJsonObject save;
    // Save notifications come without the document text.
    save.insert(QStringLiteral("includeText"), false);
    sync.insert(QStringLiteral("save"), save);

    QJsonObject completion;
    // Completion is also asked for right after a $ or a V is typed.
    completion.insert(QStringLiteral("triggerCharacters"),
                      QJsonArray{QStringLiteral("$"), QStringLiteral("V")});
    QJsonObject codeAction;
    codeAction.insert(QStringLiteral("codeActionKinds"), QJsonArray{QStringLiteral("quickfix")});
    QJsonObject tokens;
    // The same legend that semanticTokens encodes against, so the type and modifier indexes agree.
    tokens.insert(QStringLiteral("legend"), semanticTokensLegend());
    tokens.insert(QStringLiteral("full"), true);

    QJsonObject capabilities;
    // UTF-16 matches the QString columns that positions are counted in.
    capabilities.insert(QStringLiteral("positionEncoding"), QStringLiteral("utf-16"));
    capabilities.insert(QStringLiteral("textDocumentSync"), sync);
    capabilities.insert(QStringLiteral("hoverProvider"), true);
    capabilities.insert(QStringLiteral("completionProvider"), completion);
    capabilities.insert(QStringLiteral("definitionProvider"), true);
    capabilities.insert(QStringLiteral("referencesProvider"), true);
    capabilities.insert(QStringLiteral("documentSymbolProvider"), true);
    capabilities.insert(QStringLiteral("documentFormattingProvider"), true);
    capabilities.insert(QStringLiteral("codeActionProvider"), codeAction);
    capabilities.insert(QStringLiteral("semanticTokensProvider"), tokens);
    return capabilities;
}

QJsonObject serverInfo()
{
    QJsonObject info;
    info.insert(QStringLiteral("name"), QStringLiteral("initdat"));
    info.insert(QStringLiteral("version"), QStringLiteral(INITDAT_VERSION));
    return info;
}

} // namespace lsp
