// Aberturas de caixa num banco embarcado de verdade: abrir, achar, ajustar o
// fundo de troco com auditoria e fechar; e dois processos abrindo o mesmo
// terminal num servidor Firebird ao mesmo tempo.
#include "pos/model.abertura_caixa.h"
#include "tests/pos/PosTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>

namespace caixa_abertura_test {

namespace {

class AberturaCaixa : public TestePos {};

TEST_F(AberturaCaixa, AbreComTrocoZeroERecusaSegundoCaixaNoMesmoTerminal)
{
    int id = 0;
    ASSERT_TRUE(NovoAberturaCaixaModel()->Abrir(3, Currency(0), id));
    EXPECT_GT(id, 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PDV, TROCO, RECEITAS, DESPESAS, EM_CAIXA, ABERTO, ID_USUARIO "
                                    "FROM ABERTURAS_CAIXAS")),
              QStringList{QStringLiteral("3|0|0|0|0|true|1")});

    // Starts at 99 so the check below proves that a refused opening resets the output ID to 0 and
    // doesn't just leave it alone.
    int outro = 99;
    EXPECT_FALSE(NovoAberturaCaixaModel()->Abrir(3, Currency(10), outro));
    EXPECT_EQ(outro, 0);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Já existe um caixa aberto no terminal (PDV 3)!")});
    EXPECT_EQ(NovoAberturaCaixaModel()->Quantidade(), 1);

    // Outro terminal abre o seu.
    EXPECT_TRUE(NovoAberturaCaixaModel()->Abrir(4, Currency(10), outro));
    EXPECT_EQ(NovoAberturaCaixaModel()->Quantidade(), 2);
}

TEST_F(AberturaCaixa, TrocoNegativoNaoAbre)
{
    int id = 0;
    // A raw value of -1 tests right below the limit; zero itself is accepted by the previous test.
    EXPECT_FALSE(NovoAberturaCaixaModel()->Abrir(3, Currency::DeBruto(-1), id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe um valor de troco maior ou igual a zero!")});
    EXPECT_EQ(NovoAberturaCaixaModel()->Quantidade(), 0);
}

TEST_F(AberturaCaixa, CaixaAbertoDoPDVDevolveOMaisNovoAberto)
{
    auto m = NovoAberturaCaixaModel();
    EXPECT_EQ(m->CaixaAbertoDoPDV(3), 0);
    const int a = AbreCaixa(3);
    // Two open registers on one terminal can't be made through Abrir, which refuses the second, so
    // the fixture helper creates them.
    const int b = AbreCaixa(3);
    // This one is newer than both but belongs to another terminal, so it must not win the search
    // for terminal 3.
    AbreCaixa(5);
    EXPECT_EQ(m->CaixaAbertoDoPDV(3), b);
    banco.Executa(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET ABERTO = FALSE WHERE ID = %1").arg(b));
    // With the newest closed, the search falls back to the older one that is still open, and
    // returns 0 once none is left.
    EXPECT_EQ(m->CaixaAbertoDoPDV(3), a);
    banco.Executa(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET ABERTO = FALSE WHERE ID = %1").arg(a));
    EXPECT_EQ(m->CaixaAbertoDoPDV(3), 0);
}

TEST_F(AberturaCaixa, AjustesDoFundoDeTroco)
{
    // Each row adjusts a fund of 50.00. Taking out exactly 50 is allowed and leaves 0, while 50.01
    // is refused. A withdrawal needs a justification that isn't blank, but an addition doesn't, as
    // the first row shows.
    const struct {
        const char* valor;
        const char* justificativa;
        bool aceito;
        const char* troco;  // fundo depois
        const char* aviso;  // vazio quando aceito
    } casos[] = {
        {"20", "", true, "70", ""},
        {"-50", "conferência", true, "0", ""},
        {"-50.01", "troco", false, "50",
         "O fundo de troco é de R$ 50,00: não é possível retirar R$ 50,01.\r\nPara tirar dinheiro das vendas use a "
         "Sangria."},
        {"-10", "   ", false, "50", "Informe a justificativa para retirar troco do caixa!"},
        {"0", "x", false, "50", "Informe um valor diferente de zero para ajustar o troco!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        // Starts each case from a single fresh opening, so the query below returns one row and no
        // balance carries over from the previous case.
        banco.Executa(QStringLiteral("DELETE FROM ABERTURAS_CAIXAS"));
        const int id = AbreCaixa(1, Currency(50));
        dialogos.Limpa();
        // The text must be one DeTexto can parse, since its result is dereferenced directly.
        const bool ok = NovoAberturaCaixaModel()->AjustarTroco(id, *Currency::DeTexto(QString::fromUtf8(c.valor)),
                                                               QString::fromUtf8(c.justificativa));
        EXPECT_EQ(ok, c.aceito);
        const QString troco = QString::fromUtf8(c.troco);
        // The change fund and the cash in the register must move together, so 50 plus 20 reads
        // "70|70"; after a refusal both remain at 50.
        EXPECT_EQ(Linhas(QStringLiteral("SELECT TROCO, EM_CAIXA FROM ABERTURAS_CAIXAS")),
                  QStringList{troco + QLatin1Char('|') + troco});
        if (c.aceito)
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
        else
            EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    // Só os dois ajustes aceitos foram auditados, com o número da abertura.
    const QStringList aud = Auditoria();
    // Audit entries accumulate over the loop even though the openings are deleted, so this also
    // proves the three refusals wrote nothing.
    ASSERT_EQ(aud.size(), 2);
    // The opening number is generated and differs per case, so the text is checked on both sides
    // of it. This entry ends at the terminal because no justification was given.
    EXPECT_TRUE(aud[0].startsWith(QStringLiteral(
        "ABERTURAS_CAIXAS|TROCO|50,00|70,00|ACRÉSCIMO de R$ 20,00 no fundo de troco - Abertura Nº ")));
    EXPECT_TRUE(aud[0].endsWith(QStringLiteral(" (PDV 1)")));
    EXPECT_TRUE(aud[1].contains(QStringLiteral("|50,00|0,00|RETIRADA de R$ 50,00 no fundo de troco")));
    EXPECT_TRUE(aud[1].endsWith(QStringLiteral("(PDV 1) - Justificativa: conferência")));
}

TEST_F(AberturaCaixa, AjusteDeCaixaFechadoOuInexistente)
{
    const int id = AbreCaixa(1);
    // No WHERE is needed, since this test creates a single opening.
    banco.Executa(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET ABERTO = FALSE"));
    EXPECT_FALSE(NovoAberturaCaixaModel()->AjustarTroco(id, Currency(5), QString()));
    // Id 0 takes a different path from a closed register: it is answered with a request for an
    // opening, not with the explanation about the closing.
    EXPECT_FALSE(NovoAberturaCaixaModel()->AjustarTroco(0, Currency(5), QString()));
    // O fechamento é dito, com o que fazer.
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Um fechamento aconteceu: o caixa nº %1 (PDV 1), FECHADO, não está mais aberto, e "
                                          "o ajuste do fundo de troco não foi gravado (o fechamento conferiu o troco que "
                                          "havia).\r\nAbra o caixa do terminal e ajuste o troco no caixa novo (T - "
                                          "Troco, na tela do caixa).")
                               .arg(id),
                           QStringLiteral("Informe a abertura de caixa a ser ajustada!")}));
    EXPECT_TRUE(Auditoria().isEmpty());
}

TEST_F(AberturaCaixa, FecharGravaTotaisUmaVezSo)
{
    auto m = NovoAberturaCaixaModel();
    EXPECT_FALSE(m->Fechar(0, Currency(1), Currency(1), Currency(1)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe a abertura de caixa a ser fechada!")});

    // The fund of 50 makes the stored figures distinguishable: cash in the register is 50 + 300 -
    // 20 = 330, while the balance leaves the fund out, 300 - 20 = 280.
    const int id = AbreCaixa(3, Currency(50));
    // O que o caixa recebeu e gastou: os totais passados são os das linhas.
    const int venda = Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, "
                                            "ID_ABERTURA_CAIXA, DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, "
                                            "CURRENT_DATE, CURRENT_TIME, TRUE, TRUE) RETURNING ID")
                                 .arg(id));
    Insere(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, VALOR, "
                          "DATA, HORA, ATIVO) VALUES (%1, %2, 1, 1, 300, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
               .arg(venda)
               .arg(id));
    Insere(QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                          "ATIVO) VALUES (1, %1, 1, 'GAS', 20, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
               .arg(id));
    // Drops the warning from the id 0 attempt, so the checks after each closing count just their
    // own messages.
    dialogos.Limpa();
    ASSERT_TRUE(m->Fechar(id, Currency(300), Currency(20), Currency(330)));
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
    // SALDO isn't passed to Fechar; the 280 has to be derived from revenue minus expenses.
    const QStringList esperado{QStringLiteral("300|20|280|330|false")};
    EXPECT_EQ(Linhas(QStringLiteral("SELECT RECEITAS, DESPESAS, SALDO, EM_CAIXA, ABERTO FROM ABERTURAS_CAIXAS")),
              esperado);

    // Fechar de novo (outro terminal já fechou): nada muda e não há sucesso.
    EXPECT_FALSE(m->Fechar(id, Currency(999), Currency(1), Currency(999)));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos()[0].contains(QStringLiteral("já foi fechado")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT RECEITAS, DESPESAS, SALDO, EM_CAIXA, ABERTO FROM ABERTURAS_CAIXAS")),
              esperado);
}

TEST_F(AberturaCaixa, DadosDaAbertura)
{
    const int id = AbreCaixa(2, Currency(15));
    QStandardItemModel dados;
    NovoAberturaCaixaModel()->dadosAbertura(dados, id);
    ASSERT_EQ(dados.rowCount(), 1);
    QStringList cab;
    for (int c = 0; c < dados.columnCount(); ++c) cab << dados.headerData(c, Qt::Horizontal).toString();
    // Names and order are both part of the check, as the cells below are read by position: 2 is
    // OPERADOR and 8 is TROCO.
    EXPECT_EQ(cab, (QStringList{"ID", "PDV", "OPERADOR", "DATA_ABERTURA", "HORA_ABERTURA", "DATA_FECHAMENTO",
                                "HORA_FECHAMENTO", "ABERTO", "TROCO", "RECEITAS", "DESPESAS", "EM_CAIXA"}));
    EXPECT_EQ(dados.item(0, 2)->data(Qt::EditRole).toString(), QStringLiteral("GERENTE"));
    EXPECT_EQ(TextoCelula(dados.item(0, 8)->data(Qt::EditRole)), QStringLiteral("15"));
}

// --- dois processos -----------------------------------------------------------

// Roda só como filho do teste abaixo: abre o caixa do terminal 7 no momento
// combinado e escreve "1 <id>" ou "0" no arquivo de saída.
class AberturaCaixaFilho : public TesteComDialogos {};

TEST_F(AberturaCaixaFilho, AbreNoMomentoCombinado)
{
    // In an ordinary run there is no parent to connect to, so the test skips itself instead of
    // opening a register.
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    {
        // Conecta antes, para os dois chegarem juntos ao comando.
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    }
    // An absolute time in milliseconds since the epoch, the same for both children. A child that
    // is late finds the moment already past and goes on without waiting.
    const qint64 momento = TOutraEstacao::Variavel("MOMENTO").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < momento) QThread::msleep(1);
    int id = 0;
    const bool ok = NovoAberturaCaixaModel()->Abrir(7, Currency(10), id);
    // The answer goes through a named file, apart from the test output, and a refusal is written
    // as "0" so the parent can tell it from a child that never got this far.
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), ok ? QByteArray("1 ") + QByteArray::number(id) : QByteArray("0"));
    TOutraEstacao::Desconecta();
}

class AberturaCaixaServidor : public TesteComPasta {
protected:
    // Runs once after the last test of the suite, so rounds executed in the same process can share
    // the server.
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Cada rodada é um teste (um processo no ctest): as três rodam em paralelo.
class AberturaCaixaServidorRodada : public AberturaCaixaServidor, public testing::WithParamInterface<int> {};

TEST_P(AberturaCaixaServidorRodada, DoisTerminaisAbrindoJuntosSoUmAbre)
{
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    // A missing server fails the test here instead of skipping it, so the race can't go unchecked
    // unnoticed.
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    {
        const int rodada = GetParam();
        SCOPED_TRACE(rodada);
        banco.Executa(QStringLiteral("DELETE FROM ABERTURAS_CAIXAS"));
        // Allows 2.5 seconds for both processes to start and connect before they compete.
        const qint64 momento = QDateTime::currentMSecsSinceEpoch() + 2500;
        std::vector<std::unique_ptr<TOutraEstacao>> filhos;
        for (int i = 0; i < 2; ++i) {
            auto filho = std::make_unique<TOutraEstacao>(*servidor, banco.Parametros().LocalBanco);
            filho->Variavel(QStringLiteral("MOMENTO"), QString::number(momento));
            // The name must match the child's suite and test exactly; renaming either one means
            // changing this text too.
            ASSERT_TRUE(filho->Inicia(QStringLiteral("AberturaCaixaFilho.AbreNoMomentoCombinado")));
            filhos.push_back(std::move(filho));
        }
        int abriram = 0;
        for (auto& filho : filhos) {
            QByteArray saida;
            EXPECT_TRUE(filho->Termina(saida, 30000)) << saida.toStdString();
            const QByteArray resultado = filho->Le(QStringLiteral("resultado"));
            // An empty result means the child didn't report, which must not be counted as a
            // refusal.
            ASSERT_FALSE(resultado.isEmpty()) << saida.toStdString();
            if (resultado.startsWith('1')) ++abriram;
        }
        // Fails both when the two children open, giving 2, and when they block each other and
        // neither does, giving 0.
        EXPECT_EQ(abriram, 1);
        // Confirms the outcome in the table itself, independently of what the children reported.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ABERTURAS_CAIXAS WHERE PDV = 7 AND ABERTO")), 1);
    }
}

// The numbers just label the rounds in the failure trace; the race is the same in each, so another
// value means one more repetition.
INSTANTIATE_TEST_SUITE_P(Rodadas, AberturaCaixaServidorRodada, testing::Values(0, 1, 2));

} // namespace

}  // namespace caixa_abertura_test

// --- janela de abertura ---------------------------------------------------------
#include "pos/view.abertura_caixa.h"

#include <QLineEdit>
#include <QTest>

namespace caixa_abertura_test {

namespace {

class JanelaAbertura : public TesteComDialogos {};

TEST_F(JanelaAbertura, ValorDigitadoConfirmadoOuRecusado)
{
    TAberturaCaixaView j;
    j.show();
    // The window must be on screen before keys are simulated, as the field has to receive them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    EXPECT_EQ(j.EditValor->text(), QStringLiteral("0,00"));
    j.EditValor->clear();
    // The letter is dropped but the minus sign goes through, so a negative value can be typed and
    // it is the confirmation that has to refuse it.
    QTest::keyClicks(j.EditValor, "a-5");
    EXPECT_EQ(j.EditValor->text(), QStringLiteral("-5"));
    j.btnConfirmarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe um valor de troco válido (maior ou igual a zero)!")});
    EXPECT_FALSE(j.Confirmado);

    j.EditValor->clear();
    // The typed point becomes the decimal comma, and Return then completes the cents: "1234,5"
    // turns into "1234,50".
    QTest::keyClicks(j.EditValor, "1234.5");
    EXPECT_EQ(j.EditValor->text(), QStringLiteral("1234,5"));
    QTest::keyClick(j.EditValor, Qt::Key_Return);
    EXPECT_EQ(j.EditValor->text(), QStringLiteral("1234,50"));
    // The answers are queued and used in order: the first click is answered no and must leave the
    // window unconfirmed, the second is answered yes.
    dialogos.RespondeConfirma(false).RespondeConfirma(true);
    j.btnConfirmarClick();
    EXPECT_FALSE(j.Confirmado);
    j.btnConfirmarClick();
    EXPECT_TRUE(j.Confirmado);
    EXPECT_EQ(j.Valor, *Currency::DeTexto(QStringLiteral("1234.5")));
    // The question shows the amount with a thousands separator, which the edit field doesn't have.
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Confirma a abertura do caixa com o valor de R$ 1.234,50"));
}

} // namespace

}  // namespace caixa_abertura_test
