// The requests on a document: each finds the analysis of the document's
// project and hands it to one feature, which gives the protocol's result.
#include "lsp/analysis/clientlines.h"
#include "lsp/features/codeactions.h"
#include "lsp/features/completion.h"
#include "lsp/features/documentsymbols.h"
#include "lsp/features/hover.h"
#include "lsp/features/navigation.h"
#include "lsp/features/pageformatting.h"
#include "lsp/features/semantictokens.h"
#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/lspjson.h"
#include "lsp/server/lspserver.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lsp {
namespace {

// Reads params.position; on failure it fills an InvalidParams failure, so the caller answers with
// an error instead of a null result.
bool readRequestPosition(const QJsonValue &params, Position *position, Server::Failure *failure)
{
    if (readPosition(params.toObject().value(QStringLiteral("position")), position))
        return true;
    *failure = {InvalidParams, QStringLiteral("a request without a valid position")};
    return false;
}

} // namespace

QJsonValue Server::atPosition(const QJsonValue &params, Failure *failure, PositionFeature feature)
{
    Target t;
    Position position;
    // Target succeeds with page -1 on symbols.csv, but a position feature needs a page, so such a
    // request gets a null result without a failure.
    if (!target(params, &t, failure) || t.page < 0 ||
        !readRequestPosition(params, &position, failure))
        return QJsonValue();
    // The position is moved into the analysis's own line numbering before the feature runs, and
    // the feature's positions are moved back, so pages whose line breaks the client counts
    // differently still line up.
    const Position at = fromClientPosition(*t.analysis, t.page, position);
    return toClientPositions(*t.analysis, t.page, feature(*t.analysis, t.page, at));
}

bool Server::target(const QJsonValue &params, Target *found, Failure *failure)
{
    // A missing textDocument or uri reads as an empty string.
    const QString uri = params.toObject()
                            .value(QStringLiteral("textDocument"))
                            .toObject()
                            .value(QStringLiteral("uri"))
                            .toString();
    const QString path = uriToPath(uri);
    if (path.isEmpty()) {
        *failure = {InvalidParams, QStringLiteral("a request without a file URI")};
        return false;
    }
    const QString key = workspace.projectOf(path);
    // Returning false without setting failure makes handleRequest reply with a null result rather
    // than an error.
    if (!workspace.isExport(key) && !documents.find(path))
        return false; // a page file alone is known only while open
    found->analysis = workspace.analysis(key);
    // The index of path among the project's pages, negative when it is not a page.
    found->page = found->analysis->pageOf(path);
    if (found->page >= 0)
        return true;
    // Of the project's files only the pages and symbols.csv have features.
    return path == found->analysis->symbolsPath;
}

QJsonValue Server::hover(const QJsonValue &params, Failure *failure)
{
    return atPosition(params, failure, lsp::hover);
}

QJsonValue Server::completion(const QJsonValue &params, Failure *failure)
{
    // lsp::completion's result is wrapped in a QJsonValue to fit PositionFeature; the lambda
    // captures nothing, so it converts to that plain function pointer.
    return atPosition(params, failure,
                      [](const ProjectAnalysis &analysis, int page, const Position &position) {
                          return QJsonValue(lsp::completion(analysis, page, position));
                      });
}

QJsonValue Server::definition(const QJsonValue &params, Failure *failure)
{
    return atPosition(params, failure, lsp::definition);
}

QJsonValue Server::references(const QJsonValue &params, Failure *failure)
{
    Target t;
    Position position;
    // Unlike the other features, references does not require a page, so a request on symbols.csv
    // goes on with page -1.
    if (!target(params, &t, failure) || !readRequestPosition(params, &position, failure))
        return QJsonValue();
    // A client that omits context gets includeDeclaration false.
    const bool withDeclaration = params.toObject()
                                     .value(QStringLiteral("context"))
                                     .toObject()
                                     .value(QStringLiteral("includeDeclaration"))
                                     .toBool();
    const Position at = fromClientPosition(*t.analysis, t.page, position);
    return toClientPositions(*t.analysis, t.page,
                             lsp::references(*t.analysis, t.page, at, withDeclaration));
}

QJsonValue Server::documentSymbol(const QJsonValue &params, Failure *failure)
{
    Target t;
    // Document symbols, formatting and code actions need a page; on symbols.csv they return a null
    // result.
    if (!target(params, &t, failure) || t.page < 0)
        return QJsonValue();
    return toClientPositions(*t.analysis, t.page, lsp::documentSymbols(*t.analysis, t.page));
}

QJsonValue Server::formatting(const QJsonValue &params, Failure *failure)
{
    Target t;
    if (!target(params, &t, failure) || t.page < 0)
        return QJsonValue();
    return toClientPositions(*t.analysis, t.page, formattingEdits(*t.analysis, t.page));
}

QJsonValue Server::codeAction(const QJsonValue &params, Failure *failure)
{
    Target t;
    Range range;
    if (!target(params, &t, failure) || t.page < 0)
        return QJsonValue();
    if (!readRange(params.toObject().value(QStringLiteral("range")), &range)) {
        *failure = {InvalidParams, QStringLiteral("a code action request without a valid range")};
        return QJsonValue();
    }
    // Both ends are moved into the analysis's numbering, as a single position is in atPosition.
    range = Range{fromClientPosition(*t.analysis, t.page, range.start),
                  fromClientPosition(*t.analysis, t.page, range.end)};
    return toClientPositions(*t.analysis, t.page, lsp::codeActions(*t.analysis, t.page, range));
}

QJsonValue Server::semanticTokens(const QJsonValue &params, Failure *failure)
{
    Target t;
    if (!target(params, &t, failure) || t.page < 0)
        return QJsonValue();
    // Tokens are numbered by line; on a page whose lines the client counts
    // differently the editor's own highlighting is left alone.
    if (t.analysis->pageHasLoneCr.value(t.page))
        return QJsonObject{{QStringLiteral("data"), QJsonArray()}};
    // Returned without toClientPositions: tokens are only produced here for pages whose line
    // numbering matches the client's.
    return lsp::semanticTokens(*t.analysis, t.page);
}

} // namespace lsp
