#include "masterdata/consultas.lista_compras.h"

#include "app/QuorConfig.h"
#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "data/QuorDB.h"

#include <QDateTime>

QString FormataNumeroRelatorio(Currency v, int casas)
{
    QString t = v.ArredondaCasas(casas).ParaTextoFixo(casas, QLatin1Char(','));
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo) t.remove(0, 1);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    for (qsizetype i = (virgula < 0 ? t.size() : virgula) - 3; i > 0; i -= 3) t.insert(i, QLatin1Char('.'));
    return negativo ? QStringLiteral("-") + t : t;
}

void ListaCompras(QStandardItemModel& dados, int idFornecedor)
{
    const QString emissao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString emissor = Config ? Config->GetFantasia() : QString();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        QString sql = QStringLiteral(
            "SELECT F.ID AS COD_FORN, F.RAZAO AS FORNECEDOR,\n"
            "       CASE WHEN CHAR_LENGTH(COALESCE(F.CNPJ, '')) = 0 THEN F.CPF ELSE F.CNPJ END AS DOCUMENTO,\n"
            "       F.TEL1 AS FONE, P.CPROD AS CODIGO, P.XPROD AS DESCR, P.UCOM AS UNID,\n"
            "       COALESCE(P.CUSTO, 0) AS CUSTO, COALESCE(P.ESTOQUE, 0) AS ESTOQUE, P.MINIMO,\n"
            "       P.MINIMO - COALESCE(P.ESTOQUE, 0) AS FALTA\n"
            "FROM PRODUTOS P\n"
            "JOIN FORNECEDORES F ON F.ID = P.ID_FORNECEDOR\n"
            "WHERE P.ATIVO = TRUE AND P.MINIMO > 0 AND COALESCE(P.ESTOQUE, 0) <= P.MINIMO\n");
        if (idFornecedor > 0) sql += QStringLiteral("  AND P.ID_FORNECEDOR = :ID_FORNECEDOR\n");
        sql += QStringLiteral("ORDER BY F.RAZAO, F.ID, P.XPROD, P.CPROD");
        q.SetSQL(sql);
        if (idFornecedor > 0) q.ParamByName(QStringLiteral("ID_FORNECEDOR")).SetInteger(idFornecedor);
        q.Open();
        const QStringList campos = {QStringLiteral("TITULO"),     QStringLiteral("FILTRO"),    QStringLiteral("EMISSAO"),
                                    QStringLiteral("EMISSOR"),    QStringLiteral("COD_FORN"),  QStringLiteral("FORNECEDOR"),
                                    QStringLiteral("DOCUMENTO"),  QStringLiteral("FONE"),      QStringLiteral("CODIGO"),
                                    QStringLiteral("DESCR"),      QStringLiteral("UNID"),      QStringLiteral("CUSTO"),
                                    QStringLiteral("ESTOQUE"),    QStringLiteral("MINIMO"),    QStringLiteral("FALTA")};
        dados.clear();
        dados.setColumnCount(int(campos.size()));
        dados.setHorizontalHeaderLabels(campos);
        q.First();
        const QString filtro = idFornecedor > 0 && !q.Eof()
                                   ? QStringLiteral("Fornecedor: %1 - %2")
                                         .arg(q.FieldByName(QStringLiteral("COD_FORN")).AsInteger())
                                         .arg(q.FieldByName(QStringLiteral("FORNECEDOR")).AsString().trimmed())
                                   : QStringLiteral("Fornecedor: TODOS");
        for (; !q.Eof(); q.Next()) {
            auto texto = [&](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
            auto numero = [&](const char* c, int casas) {
                return FormataNumeroRelatorio(q.FieldByName(QString::fromLatin1(c)).AsCurrency(), casas);
            };
            const QStringList valores = {QStringLiteral("Lista de Compras"), filtro, emissao, emissor,
                                         texto("COD_FORN"), texto("FORNECEDOR"),
                                         Tools->FormataCNPJCPF(texto("DOCUMENTO")), Tools->FormataFone(texto("FONE")),
                                         texto("CODIGO"), texto("DESCR"), texto("UNID"), numero("CUSTO", 2),
                                         numero("ESTOQUE", 4), numero("MINIMO", 4), numero("FALTA", 4)};
            QList<QStandardItem*> linha;
            for (const QString& v : valores) linha << new QStandardItem(v);
            dados.appendRow(linha);
        }
        q.Close();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        try {
            if (db.Conexao.InTransaction()) db.Conexao.Rollback();
        } catch (...) {
        }
        LancaErroMetodo(QStringLiteral("TProdutoModel"), QStringLiteral("getListaCompras"), __LINE__,
                        QStringLiteral("Erro ao listar os produtos no estoque mínimo!"), TextoErro(e));
    }
}
