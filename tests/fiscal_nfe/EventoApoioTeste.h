#pragma once
// Apoio dos testes dos documentos da NF-e: arquivos de referência (em
// tests/fiscal_engine/dados/nfe), validação pelos esquemas oficiais e chaves de
// acesso de teste.
#include "fiscal/engine/DoxDFeUtil.h"
#include "tests/support/PastaTemporaria.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QString>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <ostream>

#include "tests/support/TextoNasFalhas.h"

namespace ApoioNFe {

inline QString PastaDados()
{
    return PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/nfe/");
}

// Conteúdo do arquivo de referência (UTF-8, sem a quebra de linha final).
// Com BALVEX_GRAVAR_REFERENCIAS=1 no ambiente o arquivo é (re)escrito com o
// texto dado, para conferência à mão.
inline QString Referencia(const QString& nome, const QString& atual = QString())
{
    QFile f(PastaDados() + nome);
    if (!atual.isEmpty() && qEnvironmentVariableIntValue("BALVEX_GRAVAR_REFERENCIAS") == 1) {
        if (f.open(QIODevice::WriteOnly)) f.write(atual.toUtf8() + '\n');
        f.close();
    }
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<arquivo %1 não encontrado>").arg(nome);
    QString texto = QString::fromUtf8(f.readAll());
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

inline QString PastaSchemas()
{
    return ::PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/");
}

inline void JuntarErro(void* ctx, const xmlError* erro)
{
    auto* texto = static_cast<QString*>(ctx);
    if (erro && erro->message) *texto += QString::fromUtf8(erro->message).trimmed() + QLatin1Char('\n');
}

// Valida o texto pelo esquema dado (nome do arquivo na pasta do leiaute).
// Devolve "" quando válido, senão as mensagens da libxml2.
inline QString ErrosSchema(const QString& xml, const QString& esquema)
{
    QString erros;
    const QByteArray caminho = (PastaSchemas() + esquema).toUtf8();
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(caminho.constData());
    if (!pctx) return QStringLiteral("esquema não abre");
    xmlSchemaSetParserStructuredErrors(pctx, reinterpret_cast<xmlStructuredErrorFunc>(JuntarErro), &erros);
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (!schema) return QStringLiteral("esquema inválido: ") + erros;
    const QByteArray dados = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(dados.constData(), int(dados.size()), "doc.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) {
        xmlSchemaFree(schema);
        return QStringLiteral("XML ilegível");
    }
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, reinterpret_cast<xmlStructuredErrorFunc>(JuntarErro), &erros);
    const int r = xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    if (r != 0 && erros.isEmpty()) erros = QStringLiteral("inválido (%1)").arg(r);
    return r == 0 ? QString() : erros;
}

inline const QString& CNPJEmitente()
{
    static const QString c = QStringLiteral("12345678000195");
    return c;
}

// Chave de SP, março de 2025, número 123, código 12345678.
inline QString Chave(int modelo, int serie = 1, const QString& documento = CNPJEmitente())
{
    return MontarChaveAcesso(35, documento, serie, QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone("America/Sao_Paulo")), 123, 1, 12345678,
                             modelo);
}

} // namespace ApoioNFe
