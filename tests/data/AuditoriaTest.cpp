// Log de auditoria: linhas gravadas com usuário, data e hora; valores longos
// cortados; falhas só no log de erros; listagem por período e busca.
#include "data/model.auditoria.h"
#include "tests/app/AuditoriaTesteBase.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace auditoria_test {

using Auditoria = TesteAuditoriaBase;

// Two writes under different logins are read back in one comparison: each expected string holds
// the five values given to registra, then the user id and user name, joined by "|".
TEST_F(Auditoria, RegistraComUsuarioDataEHora)
{
    // The padded name must come back as plain MARIA, so the surrounding spaces may not reach the
    // table.
    Loga(7, QStringLiteral("  MARIA  "));
    // One second of slack on each side lets a stored time that lost its fraction still fall inside
    // the window.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(NovoAuditoriaModel()->registra("PRODUTOS", "ESTOQUE", "1", "2", "Produto 10 - Arroz"));
    // A name made only of spaces with id 0 must be recorded as ADM, keeping the 0.
    Loga(0, QStringLiteral("   "));
    EXPECT_TRUE(NovoAuditoriaModel()->registra("SUPORTE", "LOGOUT", "", "", "sem usuário"));
    EXPECT_EQ(LinhasAuditoria(), (QStringList{"PRODUTOS|ESTOQUE|1|2|Produto 10 - Arroz|7|MARIA",
                                              "SUPORTE|LOGOUT|||sem usuário|0|ADM"}));
    TQuorDB db(banco.Parametros());
    db.OpenSQL(QStringLiteral("SELECT DATA, HORA FROM AUDITORIA ORDER BY ID"));
    const QDateTime gravado(db.Query.Fields(0).AsDate(), db.Query.Fields(1).AsTime());
    EXPECT_GE(gravado, antes);
    EXPECT_LE(gravado, QDateTime::currentDateTime().addSecs(1));
}

TEST_F(Auditoria, ValoresMaioresQueAColunaSaoCortados)
{
    // The X is character 121. A size check alone cannot tell which end was cut; the later
    // comparison with 120 v's proves it was the tail.
    const QString v121 = QString(120, QLatin1Char('v')) + QLatin1Char('X');
    const QString id600 = QString(600, QLatin1Char('i'));
    Loga(3, QString(40, QLatin1Char('u')));
    EXPECT_TRUE(NovoAuditoriaModel()->registra(QString(31, QLatin1Char('t')), QString(35, QLatin1Char('c')), v121,
                                               v121, id600));
    TQuorDB db(banco.Parametros());
    db.OpenSQL(QStringLiteral("SELECT TABELA, CAMPO, VALOR_ANTIGO, VALOR_NOVO, IDENTIFICACAO, USUARIO FROM AUDITORIA"));
    ASSERT_FALSE(db.Query.Eof());
    // Same order as the SELECT. Every value overshoots its limit: 31 and 35 against 30, 121
    // against 120 twice, 600 against 512, and the 40-letter user against 30.
    const int tamanhos[] = {30, 30, 120, 120, 512, 30};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(db.Query.Fields(i).AsString().size(), tamanhos[i]) << i;
    EXPECT_EQ(db.Query.Fields(3).AsString(), QString(120, QLatin1Char('v')));
    // Cutting a value is not a failure, so no error log may appear.
    EXPECT_FALSE(QFile::exists(pasta.Arquivo("Erros.log")));
}

TEST_F(Auditoria, FalhaNaoLancaEVaiParaOLogDeErros)
{
    TParametrosConexao ruim = banco.Parametros();
    ruim.LocalBanco = pasta.Arquivo("nao_existe/DB.fdb");
    DefineParametrosConexao(ruim);
    // Starts as true so that the false checked below can only come from registra.
    bool resultado = true;
    EXPECT_NO_THROW(resultado = NovoAuditoriaModel()->registra("VENDAS", "ATIVO", "SIM", "NÃO", "Venda 1"));
    // Restored before the checks because a failing ASSERT leaves the test at once.
    DefineParametrosConexao(banco.Parametros());
    EXPECT_FALSE(resultado);
    const QStringList log = QString::fromUtf8(pasta.Le("Erros.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral(" - TQuorDB - TAuditoriaModel.registra: "))) << log[0].toStdString();
    EXPECT_TRUE(LinhasAuditoria().isEmpty());
}

TEST_F(Auditoria, ListaOPeriodoDoMaisNovoParaOMaisAntigoComBusca)
{
    // Rows 3 and 4 share date and time, which exposes the tie-break; the final number of each text
    // identifies the row.
    const char* linhas[][3] = {
        {"2024-05-09", "10:00:00", "linha abc 1"}, {"2024-05-10", "08:00:00", "linha ABC 2"},
        {"2024-05-10", "09:30:00", "outra 3"},     {"2024-05-10", "09:30:00", "outra xAbCx 4"},
        {"2024-05-11", "07:00:00", "linha abc 5"},
    };
    // Inserted directly because registra takes no date or time.
    for (const auto& l : linhas)
        banco.Executa(QStringLiteral("INSERT INTO AUDITORIA (ID_USUARIO, USUARIO, DATA, HORA, IDENTIFICACAO, TABELA, CAMPO) "
                                     "VALUES (1, 'ADM', '%1', '%2', '%3', 'T', 'C')")
                          .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2])));
    QStandardItemModel m;
    auto ids = [&m] {
        QStringList r;
        // Keeps the last word of column 2: "outra xAbCx 4" gives "4".
        for (int i = 0; i < m.rowCount(); ++i) r << m.index(i, 2).data().toString().section(QLatin1Char(' '), -1);
        return r;
    };
    // A blank search filters nothing, and in the 09:30 tie the later insert, 4, comes first.
    NovoAuditoriaModel()->get(m, QStringLiteral("   "), QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(ids(), (QStringList{"5", "4", "3", "2", "1"}));
    ASSERT_EQ(m.columnCount(), 8);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "DATA");
    EXPECT_EQ(m.headerData(7, Qt::Horizontal).toString(), "USUARIO");
    EXPECT_EQ(m.index(0, 0).data(Qt::EditRole).toDate(), QDate(2024, 5, 11));
    EXPECT_EQ(m.index(0, 1).data(Qt::EditRole).toTime(), QTime(7, 0));

    // Matches any case and any position, so only "outra 3" drops out.
    NovoAuditoriaModel()->get(m, QStringLiteral("abc"), QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(ids(), (QStringList{"5", "4", "2", "1"}));
    // Equal start and end dates cover that whole day. The model is reused, so rows 5 and 1 must be
    // gone.
    NovoAuditoriaModel()->get(m, QString(), QDate(2024, 5, 10), QDate(2024, 5, 10));
    EXPECT_EQ(ids(), (QStringList{"4", "3", "2"}));
}

// Unlike registra, which returns false on the same bad path, get must throw.
TEST_F(Auditoria, ErroNaListagemLanca)
{
    TParametrosConexao ruim = banco.Parametros();
    ruim.LocalBanco = pasta.Arquivo("nao_existe/DB.fdb");
    DefineParametrosConexao(ruim);
    QStandardItemModel m;
    try {
        NovoAuditoriaModel()->get(m, QString(), QDate(2024, 1, 1), QDate(2024, 1, 2));
        ADD_FAILURE() << "devia lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().startsWith(QStringLiteral("TAuditoriaModel - get: Linha: ")));
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("\rErro ao listar a auditoria!\rErro: ")));
    }
    // Reached after the catch as well, since a failed EXPECT does not leave the test.
    DefineParametrosConexao(banco.Parametros());
}

}  // namespace auditoria_test
