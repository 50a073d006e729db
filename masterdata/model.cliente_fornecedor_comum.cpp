/*
 * Builds the SELECT and ORDER BY text of the listing queries and copies an opened result into a Qt
 * item model. Column names enter the SQL by concatenation, so both builders trim, uppercase and
 * check each name first, and a rejected name throws before any text is returned.
 */
#include "masterdata/model.cliente_fornecedor_comum.h"

#include "data/QuorTypes.h"
#include "data/QuorDB.h"

#include <QRegularExpression>
#include <QStandardItemModel>

namespace ListaCadastro {

namespace {

// Expects a name already in upper case. An empty name, a space, a dot or a leading digit fails the
// pattern.
void ConfereNome(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (nome != QLatin1String("*") && !re.match(nome).hasMatch())
        throw EQuor(QStringLiteral("Nome de coluna inválido: ") + nome);
}

} // namespace

QString Selecao(const QStringList& colunas)
{
    QStringList partes;
    for (const QString& c : colunas) {
        const QString nome = c.trimmed().toUpper();
        ConfereNome(nome);
        // A CNPJ that is NULL or '' has length 0 after COALESCE, so the row shows its CPF.
        if (nome == QLatin1String("DOCUMENTO"))
            partes << QStringLiteral("CASE WHEN CHAR_LENGTH(COALESCE(CNPJ, '')) = 0 THEN CPF ELSE CNPJ END AS DOCUMENTO");
        else
            partes << nome;
    }
    return QStringLiteral("SELECT ") + partes.join(QStringLiteral(", "));
}

QString Ordem(const QStringList& colunas)
{
    QStringList partes;
    for (const QString& c : colunas) {
        const QString nome = c.trimmed().toUpper();
        ConfereNome(nome);
        partes << nome;
    }
    return QStringLiteral("ORDER BY ") + partes.join(QStringLiteral(", "));
}

void CopiaParaDados(const TQuorQuery& q, QStandardItemModel& destino)
{
    // clear() also drops headers and column count, so both are set again afterwards.
    destino.clear();
    const QStringList campos = q.FieldNames();
    destino.setColumnCount(int(campos.size()));
    destino.setHorizontalHeaderLabels(campos);
    const auto& linhas = q.Linhas();
    destino.setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        for (int c = 0; c < int(campos.size()); ++c) {
            const TValorBanco& v = linhas[size_t(r)][size_t(c)];
            QVariant valor;
            switch (v.TipoValor()) {
            // NULL leaves the QVariant invalid, so the cell is blank instead of 0 or false.
            case TValorBanco::Tipo::Nulo: break;
            case TValorBanco::Tipo::Inteiro: valor = QVariant::fromValue<qlonglong>(v.AsInt64()); break;
            case TValorBanco::Tipo::Booleano: valor = v.AsBoolean(); break;
            case TValorBanco::Tipo::Data: valor = v.AsDate(); break;
            case TValorBanco::Tipo::Hora: valor = v.AsTime(); break;
            case TValorBanco::Tipo::DataHora: valor = v.AsDateTime(); break;
            default: valor = v.AsString(); break;
            }
            auto* item = new QStandardItem();
            item->setData(valor, Qt::EditRole);
            item->setEditable(false);
            // The model takes ownership of the item.
            destino.setItem(r, c, item);
        }
    }
}

} // namespace ListaCadastro
