// Tela dos envios à contabilidade sobre NF_CONTABILIDADE de verdade: o período
// inicial, as colunas e as cores das linhas, a contagem, a linha selecionada
// depois de recarregar e a exclusão de um registro, que só o suporte faz.
#include "data/QuorNavegacao.h"
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "issuing/nfe/view.nf_relatorio_envio_xml.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace nf_envios_tela_test {

namespace {

// SetUp stores the hash of this text and ExcluirSoComOSuporte types the text itself, so both sides
// must take it from here to match.
const QString SenhaSuporte = QStringLiteral("8085617");
const QString Titulo = QStringLiteral("Relatório de envio de XMLs");

// Dá acesso à preparação da célula pelo delegado da grade (texto,
// alinhamento e cores, como a pintura usa).
struct TEspiaDelegado : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// Stands in for the program's navigation and keeps the requested screens in order; the screen ID
// and mode calls are ignored. It is registered by address, so whoever registers it must undo that
// before the object dies.
class TNavegacaoFalsa final : public INavegacao {
public:
    void DefineIDTela(int) override {}
    void DefineModoTela(int) override {}
    void AbreTela(TTelaId tela) override { Telas << tela; }
    QList<TTelaId> Telas;
};

// Fixture for the screen tests: Envio writes committed rows, the screen loads them, and the static
// helpers read the grid in the order the user sees. The permission state is global to the process,
// so it is cleared both before and after a test.
class NFEnviosTela : public TesteNF {
protected:
    void SetUp() override
    {
        TesteNF::SetUp();
        LimpaPermissoes();
        DefineRelogioSuporte(nullptr);
        // A senha do suporte desta máquina já foi trocada no primeiro acesso.
        Config->SetSenhaSuporte(Tools->Codifica(GeraHashSenha(SenhaSuporte, 1000)));
    }
    void TearDown() override
    {
        // ExcluirSoComOSuporte ends with support released; without this cleanup that state would
        // reach the next test and the password would no longer be asked for.
        LimpaPermissoes();
        TesteNF::TearDown();
    }

    // Registro de um envio; devolve o ID.
    int Envio(const QDate& periodo, int modelo, const QDateTime& dataHora, int qtd, bool possui, int meio,
              const QString& destino, bool automatico)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("INSERT INTO NF_CONTABILIDADE (PERIODO, MODELO, DATA_HORA, QTD, POSSUI, MEIO, "
                                       "DESTINO, AUTOMATICO, AVISADO) VALUES (:PERIODO, :MODELO, :DATA_HORA, :QTD, "
                                       ":POSSUI, :MEIO, :DESTINO, :AUTOMATICO, TRUE) RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("PERIODO")).SetDate(periodo);
        db.Query.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        db.Query.ParamByName(QStringLiteral("DATA_HORA")).SetDateTime(dataHora);
        db.Query.ParamByName(QStringLiteral("QTD")).SetInteger(qtd);
        db.Query.ParamByName(QStringLiteral("POSSUI")).SetBoolean(possui);
        db.Query.ParamByName(QStringLiteral("MEIO")).SetInteger(meio);
        db.Query.ParamByName(QStringLiteral("DESTINO")).SetString(destino);
        db.Query.ParamByName(QStringLiteral("AUTOMATICO")).SetBoolean(automatico);
        // The INSERT is opened like a query, not just executed, because RETURNING hands back a row
        // with the generated ID.
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        // The row is written through a connection of its own, so it has to be committed before the
        // screen can be expected to find it.
        db.Conexao.Commit();
        return id;
    }

    // Counts the whole table with no period filter, which tells a deleted row from one that the
    // screen's dates merely leave out.
    int Envios() { return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE"))); }

    // Célula como a grade a prepara para pintar (linha não selecionada).
    static QStyleOptionViewItem Celula(TNFRelatorioEnvioXmlView& tela, int linha, int colunaVisual)
    {
        QStyleOptionViewItem opcao;
        opcao.initFrom(tela.DBGridDados);
        // Callers pass the position seen on screen. The model has its own column order and also
        // holds hidden columns, so the header translates the position into the model's column.
        const int coluna = tela.DBGridDados->horizontalHeader()->logicalIndex(colunaVisual);
        auto* delegado = qobject_cast<QStyledItemDelegate*>(tela.DBGridDados->itemDelegate());
        // initStyleOption is protected in Qt; the using declaration in TEspiaDelegado makes its
        // name reachable. The pointer still has the type of a QStyledItemDelegate member, so it
        // applies to the grid's own delegate, and as the method is virtual the call reaches that
        // delegate's override.
        const auto prepara = &TEspiaDelegado::initStyleOption;
        (delegado->*prepara)(&opcao, tela.BufDados->index(linha, coluna));
        return opcao;
    }

    // ID do envio da linha selecionada.
    static int Selecionado(TNFRelatorioEnvioXmlView& tela) { return tela.IDSelecionado(); }

    static void Seleciona(TNFRelatorioEnvioXmlView& tela, int linha)
    {
        // Uses the first column on screen instead of model column 0, which need not be a visible
        // one.
        tela.DBGridDados->setCurrentIndex(tela.BufDados->index(linha, tela.DBGridDados->horizontalHeader()->logicalIndex(0)));
    }

    const QDate hoje = QDate::currentDate();
    // Reads hoje, so it must stay declared after it. Going to day 1 before subtracting the month
    // avoids the clamping of long months: 31/03 becomes 01/03 and then 01/02.
    const QDate mesPassado = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
};

} // namespace

TEST_F(NFEnviosTela, PeriodoInicialColunasCoresEContagem)
{
    // The expected period covers twelve calendar months, the current one included. With today at
    // 15/05/2026 it starts on 01/06/2025 and ends on 31/05/2026, the end being the first day of
    // the next month less one day.
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-11);
    const QDate fim = QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1);
    Envio(mesPassado, 55, QDateTime(hoje, QTime(10, 5, 30)), 37, true, 1,
                                 QStringLiteral("contador@escritorio.com.br"), true);
    Envio(mesPassado, 65, QDateTime(hoje.addDays(-1), QTime(8, 0)), 0, false, 2,
                            QStringLiteral("/home/loja/pacotes"), false);
    // Um dia antes do início e um dia depois do fim: fora da lista.
    Envio(mesPassado.addMonths(-12), 55, QDateTime(inicio.addDays(-1), QTime(23, 59)), 5, true, 1, QString(), true);
    // The competence is last month, inside the period, yet the row must stay out: the filter goes
    // by DATA_HORA, not by PERIODO. Midnight of the following day is the first instant excluded.
    Envio(mesPassado, 57, QDateTime(fim.addDays(1), QTime(0, 0)), 5, true, 1, QString(), true);
    // No primeiro e no último dia: dentro.
    Envio(inicio, 67, QDateTime(inicio, QTime(0, 0)), 2, true, 1, QStringLiteral("a@b.com"), false);
    // The last second of the final day must still be listed; comparing with the bare end date,
    // which means 00:00, would lose it. Model 99 has no name on the screen and shows as a dash.
    Envio(mesPassado, 99, QDateTime(fim, QTime(23, 59, 59)), 1, true, 1, QStringLiteral("c@d.com"), true);

    TNFRelatorioEnvioXmlView tela;
    // Construction alone loads nothing: until Iniciar runs the label keeps its initial text and
    // Excluir stays disabled, even with rows in the table.
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("0 registros encontrados"));
    EXPECT_FALSE(tela.btnExcluir->isEnabled());
    EXPECT_EQ(tela.LabelTitulo->text(), QStringLiteral("Relatório de envio de XMLs à contabilidade:"));
    EXPECT_EQ(tela.btnFecha->toolTip(), QStringLiteral("Fechar - ESC"));
    tela.Iniciar();

    EXPECT_EQ(tela.dtpInicio->date(), inicio);
    EXPECT_EQ(tela.dtpFim->date(), fim);
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("4 envio(s) no período"));
    EXPECT_TRUE(tela.btnExcluir->isEnabled());

    // Colunas na ordem da tela; ID e POSSUI escondidas.
    const QStringList titulos = {"Competência", "Modelo", "Enviado em", "Documentos", "Meio", "Destino", "Origem"};
    QHeaderView* cab = tela.DBGridDados->horizontalHeader();
    for (int v = 0; v < titulos.size(); ++v)
        EXPECT_EQ(tela.BufDados->headerData(cab->logicalIndex(v), Qt::Horizontal).toString(), titulos[v]) << v;
    int visiveis = 0;
    for (int c = 0; c < tela.BufDados->columnCount(); ++c) visiveis += tela.DBGridDados->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(visiveis, 7);
    // The -1 marks Destino, which has no fixed width and is checked separately further down.
    const int larguras[] = {100, 80, 130, 90, 80, -1, 90};
    for (int v = 0; v < 7; ++v)
        if (larguras[v] > 0) {
            EXPECT_EQ(tela.DBGridDados->columnWidth(cab->logicalIndex(v)), larguras[v]) << v;
        }

    // Mais novo primeiro: o do último dia do mês, o de hoje, o de ontem, o do início.
    struct Linha {
        QStringList textos;
        QColor cor;
    };
    const QColor verde(0x00, 0x80, 0x00), cinza(0x80, 0x80, 0x80);
    // Besides the order, these rows pin the conversions: meio 1 is "E-mail" and 2 is "Arquivo",
    // the seconds are dropped (10:05:30 shows as 10:05), and the colour follows POSSUI, green when
    // true and grey when false.
    const Linha esperadas[] = {
        {{mesPassado.toString("MM/yyyy"), "-", fim.toString("dd/MM/yyyy") + " 23:59", "1", "E-mail", "c@d.com",
          "Automático"},
         verde},
        {{mesPassado.toString("MM/yyyy"), "NF-e", hoje.toString("dd/MM/yyyy") + " 10:05", "37", "E-mail",
          "contador@escritorio.com.br", "Automático"},
         verde},
        {{mesPassado.toString("MM/yyyy"), "NFC-e", hoje.addDays(-1).toString("dd/MM/yyyy") + " 08:00", "0", "Arquivo",
          "/home/loja/pacotes", "Manual"},
         cinza},
        {{inicio.toString("MM/yyyy"), "CT-e OS", inicio.toString("dd/MM/yyyy") + " 00:00", "2", "E-mail", "a@b.com",
          "Manual"},
         verde},
    };
    ASSERT_EQ(tela.BufDados->rowCount(), 4);
    for (int l = 0; l < 4; ++l) {
        for (int v = 0; v < 7; ++v) {
            const QStyleOptionViewItem c = Celula(tela, l, v);
            EXPECT_EQ(c.text, esperadas[l].textos[v]) << l << "/" << v;
            EXPECT_EQ(c.displayAlignment & Qt::AlignHorizontal_Mask, v == 5 ? Qt::AlignLeft : Qt::AlignHCenter)
                << l << "/" << v;
            EXPECT_EQ(c.palette.color(QPalette::Text), esperadas[l].cor) << l << "/" << v;
        }
    }
    // Loading selects the first row by itself. Model 99 was used for a single row, so it
    // identifies the newest one without keeping its ID.
    EXPECT_EQ(Selecionado(tela), int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM NF_CONTABILIDADE WHERE MODELO = 99"))));

    // O Destino fica com o que sobra da grade, e nunca menos de 200.
    QWidget dono;
    dono.resize(1200, 600);
    // Declared after its parent, so it is destroyed first and leaves the parent's child list; in
    // the opposite order the parent would try to delete an object that lives on the stack.
    TNFRelatorioEnvioXmlView encaixada(&dono);
    encaixada.Iniciar();
    dono.show();
    // Resizing reaches the grid through queued events and the layout, so the widths are only worth
    // reading once these have been processed.
    QCoreApplication::processEvents();
    QHeaderView* cabEncaixada = encaixada.DBGridDados->horizontalHeader();
    const int destino = cabEncaixada->logicalIndex(5);
    // 793 is 593 + 200, the width from which the remainder reaches the minimum. A grid of 1000
    // gives Destino 407; one of 700 would leave 107, so 200 applies. The two ASSERTs make sure
    // each half of the test really is on its side of that limit.
    ASSERT_GE(encaixada.DBGridDados->width(), 793);
    EXPECT_EQ(encaixada.DBGridDados->columnWidth(destino), encaixada.DBGridDados->width() - 593);
    dono.resize(600, 600);
    QCoreApplication::processEvents();
    ASSERT_LT(encaixada.DBGridDados->width(), 793);
    EXPECT_EQ(encaixada.DBGridDados->columnWidth(destino), 200);
}

TEST_F(NFEnviosTela, RecarregarVoltaAoEnvioSelecionado)
{
    const int a = Envio(mesPassado, 55, QDateTime(hoje, QTime(9, 0)), 3, true, 1, QStringLiteral("x@y.com"), true);
    const int b = Envio(mesPassado, 65, QDateTime(hoje, QTime(8, 0)), 0, false, 1, QStringLiteral("x@y.com"), true);
    TNFRelatorioEnvioXmlView tela;
    tela.Iniciar();
    ASSERT_EQ(Selecionado(tela), a);
    Seleciona(tela, 1);
    ASSERT_EQ(Selecionado(tela), b);

    // Um envio mais novo entra no topo: a seleção acompanha o ID, não a linha.
    Envio(mesPassado, 55, QDateTime(hoje, QTime(11, 0)), 4, true, 1, QStringLiteral("x@y.com"), false);
    tela.CarregaDados();
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("3 envio(s) no período"));
    EXPECT_EQ(Selecionado(tela), b);
    // The order is now 11:00, 09:00, 08:00, so b moved from row 1 to row 2. A selection kept by
    // row number would have landed on a.
    EXPECT_EQ(tela.DBGridDados->currentIndex().row(), 2);

    // Mudar uma data recarrega; o envio selecionado fora do período: a primeira linha.
    tela.dtpInicio->setDate(hoje.addDays(1));
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("0 envio(s) no período"));
    EXPECT_FALSE(tela.btnExcluir->isEnabled());
    // The load that came out empty left no selected ID to return to, so b is not restored even
    // though it is listed again.
    tela.dtpInicio->setDate(hoje);
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("3 envio(s) no período"));
    EXPECT_EQ(tela.DBGridDados->currentIndex().row(), 0);
    // The end is now before the start; an inverted period simply gives an empty list.
    tela.dtpFim->setDate(hoje.addDays(-1));
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("0 envio(s) no período"));

    // Com a lista vazia o Excluir não faz nada.
    tela.btnExcluirClick();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(Envios(), 3);
}

TEST_F(NFEnviosTela, ExcluirSoComOSuporte)
{
    // A fixed competence lets the expected texts carry 04/2026 literally. The rows are still
    // listed whatever the current date, since the period looks at the sending date.
    const QDate periodo(2026, 4, 1);
    const int id = Envio(periodo, 65, QDateTime(hoje, QTime(7, 30)), 12, true, 1, QStringLiteral("x@y.com"), true);
    Envio(periodo, 55, QDateTime(hoje.addDays(-2), QTime(7, 30)), 1, true, 1, QStringLiteral("x@y.com"), true);
    TNFRelatorioEnvioXmlView tela;
    tela.Iniciar();
    ASSERT_EQ(Selecionado(tela), id);

    const QString aviso = QStringLiteral(
        "Somente o Suporte pode excluir o registro de um envio.\r\n\r\n"
        "A linha é a memória de que aquele mês já foi entregue: apagá-la faz o envio\r\n"
        "automático refazer o pacote inteiro na próxima abertura do sistema.");
    const QString pergunta =
        QStringLiteral("Excluir o registro do envio de 04/2026 (NFC-e), feito em %1 07:30?\r\n\r\n"
                       "Os XMLs que já foram para a contabilidade NÃO são desfeitos.\r\n"
                       "O sistema é que volta a considerar esse mês como não enviado — e o envio\r\n"
                       "automático vai refazê-lo na próxima abertura.")
            .arg(hoje.toString(QStringLiteral("dd/MM/yyyy")));

    // Janela do suporte fechada: o aviso, a pergunta e a senha, nessa ordem.
    struct Caso {
        const char* nome;
        bool sim;
        QString senha; // nula: a senha não chega a ser pedida
        bool excluido;
    };
    // The order matters: the first two cases must leave the record in place so that the third can
    // delete it, and the third leaves support released for the last part of the test.
    const Caso casos[] = {
        {"não", false, QString(), false},
        {"senha errada", true, QStringLiteral("1234"), false},
        {"senha certa", true, SenhaSuporte, true},
    };
    for (const Caso& c : casos) {
        dialogos.Limpa();
        // The answers are queued before the click, because the dialogs open and are answered
        // inside it. A text answer is queued only for cases that get as far as the password.
        dialogos.RespondeConfirma(c.sim);
        if (!c.senha.isNull()) dialogos.RespondeTexto(c.senha);
        tela.btnExcluirClick();
        const auto& d = dialogos.Dialogos();
        ASSERT_GE(d.size(), 2) << c.nome;
        EXPECT_EQ(d[0].Tipo, TTipoDialogo::Aviso) << c.nome;
        EXPECT_EQ(d[0].Titulo, Titulo) << c.nome;
        EXPECT_EQ(d[0].Texto, aviso) << c.nome;
        EXPECT_EQ(d[1].Tipo, TTipoDialogo::Confirma) << c.nome;
        EXPECT_EQ(d[1].Titulo, Titulo) << c.nome;
        EXPECT_EQ(d[1].Texto, pergunta) << c.nome;
        if (!c.senha.isNull()) {
            ASSERT_GE(d.size(), 3) << c.nome;
            EXPECT_EQ(d[2].Titulo, QStringLiteral("Senha do suporte para excluir o registro do envio de 04/2026"));
        }
        // Refusing gives two dialogs, the warning and the question. The right password makes
        // three, and the wrong one four, as one more dialog follows the refused password.
        EXPECT_EQ(d.size(), c.senha.isNull() ? 2 : c.excluido ? 3 : 4) << c.nome;
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE WHERE ID = %1").arg(id)),
                  c.excluido ? 0 : 1)
            << c.nome;
        EXPECT_EQ(tela.LabelRegistros->text(), c.excluido ? QStringLiteral("1 envio(s) no período")
                                                          : QStringLiteral("2 envio(s) no período"))
            << c.nome;
    }
    EXPECT_TRUE(SuporteLiberado());

    // Janela aberta: sem o aviso e sem a senha, só a pergunta.
    dialogos.Limpa();
    // No text answer is queued this time. The selection has moved to the remaining NF-e row, which
    // is why the question now names that model.
    dialogos.RespondeConfirma(true);
    tela.btnExcluirClick();
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Dialogos()[0].Tipo, TTipoDialogo::Confirma);
    EXPECT_TRUE(dialogos.Dialogos()[0].Texto.startsWith(QStringLiteral("Excluir o registro do envio de 04/2026 (NF-e)")));
    EXPECT_EQ(Envios(), 0);
    EXPECT_EQ(tela.LabelRegistros->text(), QStringLiteral("0 envio(s) no período"));
    EXPECT_FALSE(tela.btnExcluir->isEnabled());
}

TEST_F(NFEnviosTela, AbertaPeloProgramaEFechaParaOInicio)
{
    // Goes through the program's screen table instead of the constructor, proving that the entry
    // exists, is not pending and creates this very class.
    const TTela* linha = Tela(TTelaId::RelatorioEnvioXml);
    ASSERT_NE(linha, nullptr);
    ASSERT_FALSE(linha->Pendente());
    EXPECT_TRUE(linha->Inicia);
    std::unique_ptr<TPadraoView> tela(linha->Cria(nullptr));
    auto* envios = qobject_cast<TNFRelatorioEnvioXmlView*>(tela.get());
    ASSERT_NE(envios, nullptr);
    // O Esc da janela principal clica o botão pelo nome.
    EXPECT_EQ(envios->findChild<TBotao*>(QStringLiteral("btnFecha")), envios->btnFecha);

    TNavegacaoFalsa navegacao;
    DefineNavegacao(&navegacao);
    envios->btnFecha->Click();
    // Unregisters the local object before it goes out of scope, otherwise the program would keep a
    // pointer to a destroyed navigation.
    DefineNavegacao(nullptr);
    // Comparing the whole list also proves that closing asks for one screen only.
    EXPECT_EQ(navegacao.Telas, QList<TTelaId>{TTelaId::Inicio});
}

}  // namespace nf_envios_tela_test
