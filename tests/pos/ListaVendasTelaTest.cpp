// Lista de vendas (tela 19): filtro padrão e totais, cliente, filtro guardado
// na ida e volta por uma tela de detalhe, venda escondida pelo filtro,
// excluir/restaurar, impressão, situação fiscal e NF.
#include "widgets/QuorRelatorio.h"
#include "data/QuorCodigosVenda.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/dbo.nf_retorno.h"
#include "issuing/nfe/model.nf.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.balanco.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.pos_comum.h"
#include "pos/view.venda.h"
#include "pos/view.venda_itens.h"
#include "pos/view.venda_pagamento.h"
#include "pos/view.venda_parcela.h"
#include "pos/controller.venda.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace lista_vendas_tela_test {

using namespace VendasTela;

namespace {

// Ponte fiscal de mentira: registra as chamadas, responde a consulta como
// preparada e autoriza o que transmite.
class TPonteVendas final : public IPonteNF {
public:
    QStringList Chamadas;
    TRetornoNF Consulta;
    bool ConsultaOK = true;
    QString MensagemConsulta;

    bool TransmiteNF(int id, TRetornoNF& retorno) override
    {
        Chamadas << QStringLiteral("transmite %1").arg(id);
        retorno = TRetornoNF();
        retorno.Situacao = 2;
        retorno.cStat = 100;
        retorno.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        retorno.Sucesso = true;
        NovoNFModel()->marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime());
        NovoNFModel()->gravaRetorno(id, retorno);
        return true;
    }
    bool ImprimeNF(int id, int formato, QString& mensagem) override
    {
        Chamadas << QStringLiteral("imprime %1 %2").arg(id).arg(formato);
        mensagem = QStringLiteral("Impressora desligada");
        return false;
    }
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override
    {
        Chamadas << QStringLiteral("consulta %1").arg(id);
        retorno = Consulta;
        mensagem = MensagemConsulta;
        return ConsultaOK;
    }
    bool ExportaNF(int, const QString&, QString&) override { return true; }
    bool CancelaNF(int, const QString&, QString&) override { return false; }
    bool InutilizaNF(int, const QString&, QString&) override { return false; }
    bool CartaCorrecaoNF(int, const QString&, QString&) override { return false; }
    bool ImprimeEventoNF(int, int, int, QString&) override { return false; }
    bool ExportaEventoNF(int, int, int, const QString&, QString&) override { return false; }
    bool GeraChaveNF(int, int, int, const QDate&, QString&, QString&) override { return false; }
};

class TelaListaVendas : public TesteVendas {
protected:
    TVendasView* lista = nullptr;
    QDate hoje;

    void SetUp() override
    {
        TesteVendas::SetUp();
        hoje = HojeNoEstado();
        DefineFabricaTela(TTelaId::Vendas, CriaTela<TVendasView>());
        DefineFabricaTela(TTelaId::VendaItens, CriaTela<TVendaItensView>());
        DefineFabricaTela(TTelaId::VendaParcelas, CriaTela<TTelaVoltaVendas>());
        DefineFabricaTela(TTelaId::VendaPagamentos, CriaTela<TTelaVoltaVendas>());
        janela->TelaVoltar = TTelaId::Inicio;
    }
    void TearDown() override
    {
        TVendasView::BuscaCliente() = nullptr;
        TesteVendas::TearDown();
    }
    int ClienteNovo(const char* nome)
    {
        return Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES ('%1', '%1', TRUE, 0) "
                                     "RETURNING ID")
                          .arg(QString::fromUtf8(nome)));
    }
    // Venda com um item do valor e a data dada.
    int VendaEm(const QDate& data, const char* valor, int cliente = 1)
    {
        const int v = NovaVenda(cliente);
        Item(v, valor, "1");
        banco.Executa(QStringLiteral("UPDATE VENDAS SET DATA = '%1' WHERE ID = %2").arg(data.toString(Qt::ISODate)).arg(v));
        NovoVendaModel()->reanalisa(v);
        return v;
    }
    QList<int> IDs()
    {
        QList<int> r;
        for (int l = 0; l < lista->BufDados->rowCount(); ++l) r << VendasTela::Inteiro(lista->BufDados, l, "ID");
        return r;
    }
    TVendasView* AbreLista(int id = 0)
    {
        lista = Abre<TVendasView>(TTelaId::Vendas, id);
        return lista;
    }
};

// Sem filtro: as vendas ativas do mês, mais novas primeiro, com a contagem e
// os três totais; outra do mês passado e uma excluída ficam de fora.
TEST_F(TelaListaVendas, FiltroPadraoETotais)
{
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    const int a = VendaEm(inicioMes, "100");
    const int b = VendaEm(inicioMes, "50");
    Pagamento(b, 1, "20");
    VendaEm(inicioMes.addDays(-1), "70");
    const int excluida = VendaEm(inicioMes, "30");
    banco.Executa(QStringLiteral("UPDATE VENDAS SET ATIVO = FALSE WHERE ID = %1").arg(excluida));
    ASSERT_TRUE(AbreLista());
    EXPECT_EQ(IDs(), (QList<int>{b, a}));
    EXPECT_EQ(lista->LabelQtd->text(), "2 venda(s)");
    EXPECT_EQ(lista->LabelTotalVendas->text(), "R$ 150,00");
    EXPECT_EQ(lista->LabelTotalPago->text(), "R$ 20,00");
    EXPECT_EQ(lista->LabelTotalRestante->text(), "R$ 130,00");
    EXPECT_EQ(lista->LabelCliente->text(), "Todos");
    EXPECT_EQ(lista->LabelcStatNF->text(), "Status Fiscal: Pendente de Emissão fiscal");

    // F9 duas vezes: "Pendentes"; F8: excluídas (e o botão vira Restaurar).
    Tecla(Qt::Key_F9);
    EXPECT_EQ(lista->Situacao(), 1);
    EXPECT_TRUE(IDs().isEmpty());
    Tecla(Qt::Key_F9);
    EXPECT_EQ(IDs(), (QList<int>{b, a}));
    // F9 de novo: "Estornadas" (nenhuma), e de volta a "Todas".
    Tecla(Qt::Key_F9);
    EXPECT_EQ(lista->Situacao(), 3);
    EXPECT_TRUE(IDs().isEmpty());
    Tecla(Qt::Key_F9);
    Tecla(Qt::Key_F8);
    EXPECT_EQ(IDs(), QList<int>{excluida});
    EXPECT_EQ(lista->btnExcluirVenda->Caption(), "R&estaurar Venda");
    // F5 passa pelos tipos e volta a "Todas".
    for (int i = 0; i < 5; ++i) Tecla(Qt::Key_F5);
    EXPECT_EQ(lista->TipoVenda(), 0);
}

// Cliente escolhido: o início vai à primeira venda dele e a situação a
// "Pendentes"; o fim fica; limpar volta ao mês e a "Todas". Busca cancelada
// limpa o cliente. Enter com o código digitado carrega o cliente.
TEST_F(TelaListaVendas, FiltroPorCliente)
{
    const int ana = ClienteNovo("ANA");
    const QDate antiga = hoje.addMonths(-3);
    const int v1 = VendaEm(antiga, "40", ana);
    const int v2 = VendaEm(hoje, "60", ana);
    VendaEm(hoje, "10");
    ASSERT_TRUE(AbreLista());
    const QDate fim = lista->dtpFim->date();

    TVendasView::BuscaCliente() = [&] { return ana; };
    Tecla(Qt::Key_F2);
    EXPECT_EQ(lista->dtpInicio->date(), antiga);
    EXPECT_EQ(lista->dtpFim->date(), fim);
    EXPECT_EQ(lista->Situacao(), 2);
    EXPECT_EQ(IDs(), (QList<int>{v2, v1}));
    EXPECT_EQ(lista->LabelCliente->text(), "ANA");
    EXPECT_EQ(lista->EditIDCliente->text(), QString::number(ana));

    Tecla(Qt::Key_F3);
    EXPECT_EQ(lista->dtpInicio->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(lista->Situacao(), 0);
    EXPECT_EQ(lista->LabelCliente->text(), "Todos");
    EXPECT_EQ(IDs().size(), 2);

    TVendasView::BuscaCliente() = [&] { return ana; };
    Tecla(Qt::Key_F2);
    TVendasView::BuscaCliente() = [] { return 0; };
    Tecla(Qt::Key_F2);
    EXPECT_EQ(lista->LabelCliente->text(), "Todos");
    EXPECT_EQ(lista->Situacao(), 0);

    // F1 liga a caixa do código; Enter nela carrega o cliente.
    Tecla(Qt::Key_F1);
    ASSERT_TRUE(lista->EditIDCliente->isEnabled());
    ASSERT_TRUE(lista->EditIDCliente->hasFocus());
    QTest::keyClicks(lista->EditIDCliente, QString::number(ana));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(lista->LabelCliente->text(), "ANA");
    EXPECT_FALSE(lista->EditIDCliente->isEnabled());
    EXPECT_EQ(IDs(), (QList<int>{v2, v1}));
}

// Ida aos itens e volta: mesmos filtros e a mesma venda em foco. Uma venda
// passada por ID que o filtro esconde é achada abrindo o mês dela.
TEST_F(TelaListaVendas, FiltroGuardadoNaIdaEVolta)
{
    const int a = VendaEm(hoje, "10");
    const int b = VendaEm(hoje, "20");
    const int c = VendaEm(hoje, "30");
    Pagamento(c, 1, "30");
    ASSERT_TRUE(AbreLista());
    Tecla(Qt::Key_F9);
    Tecla(Qt::Key_F9); // Pendentes: a e b
    ASSERT_EQ(IDs(), (QList<int>{b, a}));
    Tecla(Qt::Key_Down);
    ASSERT_EQ(lista->IDVendaEmFoco(), a);
    Tecla(Qt::Key_I);
    ASSERT_EQ(janela->TelaAtual, TTelaId::VendaItens);
    EXPECT_EQ(janela->FrameAtual->GetID(), a);
    Tecla(Qt::Key_Escape);
    ASSERT_EQ(janela->TelaAtual, TTelaId::Vendas);
    lista = qobject_cast<TVendasView*>(janela->FrameAtual.data());
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Situacao(), 2);
    EXPECT_EQ(IDs(), (QList<int>{b, a}));
    EXPECT_EQ(lista->IDVendaEmFoco(), a);
    EXPECT_FALSE(janela->FiltroVendas.Salvo);

    // Qualquer outra entrada começa do padrão.
    janela->TrocaTela(TTelaId::Inicio);
    ASSERT_TRUE(AbreLista());
    EXPECT_EQ(lista->Situacao(), 0);

    // Venda antiga passada por ID: o período vira o mês dela.
    const QDate antiga = hoje.addMonths(-2);
    const int velha = VendaEm(antiga, "5");
    ASSERT_TRUE(AbreLista(velha));
    EXPECT_EQ(lista->dtpInicio->date(), QDate(antiga.year(), antiga.month(), 1));
    EXPECT_EQ(lista->IDVendaEmFoco(), velha);

    // Lista vazia: itens e pagamentos não fazem nada; parcelas abre com ID 0.
    janela->TrocaTela(TTelaId::Inicio);
    ASSERT_TRUE(AbreLista());
    lista->dtpInicio->setDate(hoje.addYears(-10));
    lista->dtpFim->setDate(hoje.addYears(-10));
    Tecla(Qt::Key_Return);
    ASSERT_EQ(lista->QtdRegistros, 0);
    Tecla(Qt::Key_I);
    Tecla(Qt::Key_A);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Vendas);
    Tecla(Qt::Key_P);
    ASSERT_EQ(janela->TelaAtual, TTelaId::VendaParcelas);
    EXPECT_EQ(static_cast<TTelaVoltaVendas*>(janela->FrameAtual.data())->IDRecebido, 0);
}

// Excluir avisa que parcelas e pagamentos deixam de contar; restaurar
// pergunta sem a nota e passa pela conferência de crédito.
TEST_F(TelaListaVendas, ExcluirERestaurar)
{
    const int ana = ClienteNovo("ANA");
    banco.Executa(QStringLiteral("UPDATE CLIENTES SET LIMITE = 50 WHERE ID = %1").arg(ana));
    const int v = VendaEm(hoje, "80", ana);
    ASSERT_TRUE(AbreLista());
    dialogos.RespondeConfirma(true).RespondeTexto("duplicada");
    Tecla(Qt::Key_E);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              QStringLiteral("Confirma a EXCLUSÃO da Venda Nº %1 de ANA no valor de R$ 80,00?\r\nAs parcelas e "
                             "pagamentos dela deixam de contar enquanto a venda estiver excluída.")
                  .arg(v));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Venda excluída!"});
    EXPECT_EQ(lista->QtdRegistros, 0);

    Tecla(Qt::Key_F8);
    ASSERT_EQ(IDs(), QList<int>{v});
    // Limite 50,00: a dívida de 80,00 passa do limite e a restauração é recusada.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("engano");
    Tecla(Qt::Key_E);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              QStringLiteral("Confirma a RESTAURAÇÃO da Venda Nº %1 de ANA no valor de R$ 80,00?").arg(v));
    EXPECT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO FROM VENDAS WHERE ID = %1").arg(v)), QStringList{"false"});

    banco.Executa(QStringLiteral("UPDATE CLIENTES SET LIMITE = 1000 WHERE ID = %1").arg(ana));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto("engano");
    Tecla(Qt::Key_E);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Venda restaurada!"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO FROM VENDAS WHERE ID = %1").arg(v)), QStringList{"true"});

    // Nas excluídas os botões de NF recusam.
    VendaEm(hoje, "5");
    banco.Executa(QStringLiteral("UPDATE VENDAS SET ATIVO = FALSE"));
    Tecla(Qt::Key_Return);
    dialogos.Limpa();
    Tecla(Qt::Key_G);
    Tecla(Qt::Key_R);
    EXPECT_EQ(dialogos.Avisos(), QStringList(2, "Esta venda está EXCLUÍDA. Restaure a venda antes de gerar a NF."));
}

// Um caixa fechado fica como foi fechado: excluir ou restaurar um pagamento
// ou uma venda que conta nele é recusado antes da confirmação e da
// justificativa, com e sem nota autorizada, e nada muda: nem o fechamento
// gravado, nem os totais do caixa recalculados dos pagamentos, nem o balanço
// do dia dele (que fecha com o fechamento). A correção do pago a mais entra
// no caixa aberto, com o número da venda.
TEST_F(TelaListaVendas, CaixaFechadoNaoMudaEACorrecaoEntraNoCaixaAberto)
{
    DefineFabricaTela(TTelaId::VendaPagamentos, CriaTela<TVendaPagamentoView>());
    const QDate ontem = hoje.addDays(-1);
    // O caixa de ontem: A 18,00 em dinheiro (um cartão de 18,00 excluído),
    // B 30,00 paga, C 100,00 com 115,00 pagos (a diferença não foi
    // devolvida), D 40,00 excluída.
    const int a = VendaEm(hoje, "18");
    Pagamento(a, 1, "18");
    const int cartao = Pagamento(a, 4, "18");
    banco.Executa(QStringLiteral("UPDATE PAGAMENTOS SET ATIVO = FALSE WHERE ID = %1").arg(cartao));
    NovoVendaModel()->reanalisa(a);
    const int b = VendaEm(hoje, "30");
    Pagamento(b, 1, "30");
    const int c = VendaEm(hoje, "100");
    Pagamento(c, 1, "115");
    const int d = VendaEm(hoje, "40");
    Pagamento(d, 1, "40");
    banco.Executa(QStringLiteral("UPDATE VENDAS SET ATIVO = FALSE WHERE ID = %1").arg(d));
    banco.Executa(QStringLiteral("UPDATE PAGAMENTOS SET DATA = '%1' WHERE ID_ABERTURA_CAIXA = %2")
                      .arg(ontem.toString(Qt::ISODate))
                      .arg(caixa));
    const TTotaisCaixa fechamento = TotaisCaixa(caixa);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, fechamento.Receitas - fechamento.Estornos,
                                                 fechamento.Despesas, fechamento.EmCaixa()));
    const int hojeCaixa = AbreCaixa(3);

    // O que o caixa fechado diz, por todos os caminhos de leitura.
    const auto figuras = [&] {
        const TTotaisCaixa t = TotaisCaixa(caixa);
        QStandardItemModel receitas, estornos;
        NovoBalancoModel()->receitas(receitas, 0, ontem, ontem, -1);
        NovoBalancoModel()->estornos(estornos, 0, ontem, ontem, -1);
        return Linhas(QStringLiteral("SELECT RECEITAS, DESPESAS, EM_CAIXA, ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1")
                          .arg(caixa)) +
               QStringList{t.Receitas.ParaTextoBR(), t.Estornos.ParaTextoBR(), t.EmCaixa().ParaTextoBR(),
                           (SomaValor(receitas) - SomaValor(estornos)).ParaTextoBR()} +
               Linhas(QStringLiteral("SELECT ID, ATIVO FROM PAGAMENTOS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ATIVO, PAGA FROM VENDAS ORDER BY ID")) + Auditoria();
    };
    const QStringList antes = figuras();
    // O balanço do dia do caixa fecha com o fechamento gravado.
    // (A 18,00 + B 30,00 + C 115,00; a venda D excluída não conta.)
    ASSERT_EQ(antes.value(4), QStringLiteral("163,00"));
    EXPECT_EQ(antes.value(1), antes.value(4));
    EXPECT_TRUE(antes.value(0).startsWith(QStringLiteral("163|0|213|"))) << antes.value(0).toStdString();

    enum class Onde { Pagamentos, Lista };
    const struct {
        const char* caso;
        Onde onde;
        int venda;
        bool ativos; // a lista dos ativos (excluir) ou dos excluídos (restaurar)
        const char* semNota;
        const char* comNota;
    } casos[] = {
        {"restaurar o cartão excluído", Onde::Pagamentos, a, false, "não é mais restaurado",
         "não é mais restaurado"},
        {"excluir o dinheiro", Onde::Pagamentos, a, true, "não é mais excluído", "não é mais excluído"},
        {"excluir a venda", Onde::Lista, b, true, "não é mais excluída", "não é mais excluída"},
        {"restaurar a venda excluída", Onde::Lista, d, false, "não é mais restaurada", "não é mais restaurada"},
    };
    for (const bool comNota : {false, true}) {
        if (comNota)
            for (const int v : {a, b, d})
                banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) "
                                             "VALUES (65, 1, %1, 2, %1)")
                                  .arg(v));
        for (const auto& k : casos) {
            SCOPED_TRACE(std::string(k.caso) + (comNota ? " com nota" : " sem nota"));
            dialogos.Limpa();
            // Excluir a venda sem nota em vigor: o que funciona é o estorno
            // dela no caixa aberto, oferecido no lugar da exclusão (aqui recusado).
            const bool ofereceEstorno = k.onde == Onde::Lista && k.ativos && !comNota;
            if (ofereceEstorno)
                dialogos.RespondeConfirma(false);
            else
                dialogos.RespondeConfirma(true).RespondeTexto("engano");
            if (k.onde == Onde::Pagamentos) {
                auto* tela = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, k.venda);
                ASSERT_NE(tela, nullptr);
                tela->CheckBoxAtivos->setChecked(k.ativos);
                ASSERT_EQ(tela->QtdRegistros, 1);
                Tecla(Qt::Key_F2);
            } else {
                ASSERT_TRUE(AbreLista());
                lista->CheckBoxAtivos->setChecked(k.ativos);
                const int linha = LinhaDoID(lista->BufDados, k.venda);
                ASSERT_GE(linha, 0);
                PosicionaLinha(lista->DBGridDados, linha);
                Tecla(Qt::Key_E);
            }
            if (ofereceEstorno) {
                const auto perguntas = dialogos.DoTipo(TTipoDialogo::Confirma);
                ASSERT_EQ(perguntas.size(), 1);
                EXPECT_TRUE(perguntas.at(0).Texto.contains(QStringLiteral("Estornar a venda?")))
                    << perguntas.at(0).Texto.toStdString();
                EXPECT_TRUE(perguntas.at(0).Texto.contains(QStringLiteral("caixa nº %1 (PDV 3), FECHADO em ").arg(caixa)))
                    << perguntas.at(0).Texto.toStdString();
                EXPECT_TRUE(dialogos.Avisos().isEmpty());
                EXPECT_EQ(figuras(), antes);
                continue;
            }
            // Recusado antes de perguntar: nem confirmação, nem justificativa.
            EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty());
            EXPECT_EQ(dialogos.Pendentes(), 2);
            const QStringList avisos = dialogos.Avisos();
            ASSERT_EQ(avisos.size(), 1) << avisos.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(avisos.at(0).contains(QString::fromUtf8(comNota ? k.comNota : k.semNota)))
                << avisos.at(0).toStdString();
            // Os dois fatos de uma vez: o caixa fechado e a nota em vigor; a
            // saída dita é a que funciona (nunca "exclua depois de cancelar").
            EXPECT_TRUE(avisos.at(0).contains(QStringLiteral("caixa nº %1 (PDV 3), FECHADO em ").arg(caixa)))
                << avisos.at(0).toStdString();
            if (comNota && k.venda != d) {
                EXPECT_TRUE(avisos.at(0).contains(QStringLiteral("AUTORIZADA na SEFAZ"))) << avisos.at(0).toStdString();
                EXPECT_TRUE(avisos.at(0).contains(QStringLiteral("aceite o estorno da venda no caixa aberto")))
                    << avisos.at(0).toStdString();
            }
            EXPECT_FALSE(avisos.at(0).contains(QStringLiteral("e depois exclua"))) << avisos.at(0).toStdString();
            EXPECT_FALSE(avisos.at(0).contains(QStringLiteral("e depois restaure"))) << avisos.at(0).toStdString();
            EXPECT_EQ(figuras(), antes);
        }
    }

    // Um pagamento não entra no caixa fechado nem quando alguém o pede direto.
    int id = 0;
    EXPECT_THROW(NovoPagamentoModel()->grava(c, caixa, 1, 1, 0, Currency(5), Currency(), QString(), id),
                 PosComum::ECaixaNaoAberto);
    EXPECT_EQ(figuras(), antes);

    // A correção: os 15,00 pagos a mais em C voltam ao cliente no caixa de
    // hoje, com o número da venda; o caixa fechado fica como estava.
    dialogos.Limpa();
    auto* tela = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, c);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->EditValor->text(), "15,00");
    dialogos.RespondeConfirma(true).RespondeTexto("item tirado ontem");
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Estorno registrado!"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_VENDA, VALOR FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1")
                         .arg(hojeCaixa)),
              QStringList{QStringLiteral("%1|-15").arg(c)});
    const TTotaisCaixa deHoje = TotaisCaixa(hojeCaixa);
    EXPECT_EQ(deHoje.Estornos.ParaTextoBR(), "15,00");
    EXPECT_EQ(deHoje.Saldo().ParaTextoBR(), "-15,00");
    const QStringList depois = figuras();
    EXPECT_EQ(depois.mid(0, 5), antes.mid(0, 5));
}

// A venda de um caixa já fechado cuja nota foi cancelada é desfeita pelo
// estorno: o Excluir da lista o oferece no lugar da exclusão, e ele entra no
// caixa aberto como Estornos, ligado à venda, que fica marcada com o valor
// estornado; o caixa fechado fica como foi fechado. Uma nota nova para a
// venda estornada só sai depois de uma pergunta que diz isso.
TEST_F(TelaListaVendas, EstornoDaVendaDeCaixaFechadoEntraNoCaixaAberto)
{
    const int venda = VendaEm(hoje, "52");
    Pagamento(venda, 1, "52");
    banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (65, 1, 7, %1, %2)")
                      .arg(int(snCancelada))
                      .arg(venda));
    const TTotaisCaixa fechamento = TotaisCaixa(caixa);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, fechamento.Receitas - fechamento.Estornos,
                                                 fechamento.Despesas, fechamento.EmCaixa()));
    const int aberto = AbreCaixa(3, Currency(100));
    const auto fechado = [&] {
        return Linhas(QStringLiteral("SELECT RECEITAS, DESPESAS, EM_CAIXA, ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1")
                          .arg(caixa)) +
               Linhas(QStringLiteral("SELECT ID, VALOR, ATIVO FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1").arg(caixa));
    };
    const QStringList antes = fechado();

    ASSERT_TRUE(AbreLista());
    PosicionaLinha(lista->DBGridDados, LinhaDoID(lista->BufDados, venda));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeValor(Currency(52)).RespondeTexto("nota cancelada, produto devolvido");
    Tecla(Qt::Key_E);
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.contains(QStringLiteral("Estornar a venda?")));
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("Venda Nº %1 estornada: R$ 52,00 devolvidos no caixa aberto.").arg(venda)});

    // O estorno é uma entrada do caixa aberto, ligada à venda.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_VENDA, VALOR, ESTORNO_VENDA FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1")
                         .arg(aberto)),
              QStringList{QStringLiteral("%1|-52|true").arg(venda)});
    const TTotaisCaixa agora = TotaisCaixa(aberto);
    EXPECT_EQ(agora.Receitas.ParaTextoBR(), "0,00");
    EXPECT_EQ(agora.Estornos.ParaTextoBR(), "52,00");
    EXPECT_EQ(agora.EmCaixa().ParaTextoBR(), "48,00");
    QStandardItemModel estornos;
    NovoBalancoModel()->estornos(estornos, 0, hoje, hoje, -1);
    EXPECT_EQ(SomaValor(estornos).ParaTextoBR(), "52,00");
    // A venda fica marcada como estornada, pelo valor, e devolvida (nem paga,
    // nem devida); o caixa dela não muda.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ESTORNADO, PAGA, ATIVO, DEVOLVIDA FROM VENDAS WHERE ID = %1").arg(venda)),
              QStringList{"52|false|true|true"});
    EXPECT_EQ(fechado(), antes);
    // A lista recarregada mostra a venda estornada.
    const int linha = LinhaDoID(lista->BufDados, venda);
    ASSERT_GE(linha, 0);
    EXPECT_EQ(VendasTela::Texto(lista->BufDados, linha, "SITUACAO"), "ESTORNADA");

    // De novo: não há mais o que estornar.
    dialogos.Limpa();
    PosicionaLinha(lista->DBGridDados, linha);
    Tecla(Qt::Key_E);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).contains(QStringLiteral("já foi ESTORNADA em R$ 52,00")))
        << dialogos.Avisos().at(0).toStdString();
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty());

    // Gerar NFC 65 para a venda estornada pergunta antes; recusado, nada sai.
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    PosicionaLinha(lista->DBGridDados, linha);
    Tecla(Qt::Key_G);
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.contains(QStringLiteral("foi ESTORNADA")))
        << dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.toStdString();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_VENDA FROM NF")), QStringList{QString::number(venda)});
}

// A venda estornada, inteira ou em parte, diz isso no cabeçalho de cada tela
// de detalhe (itens, parcelas, pagamentos), com quanto voltou ao cliente; a
// venda sem estorno fica só com o número.
TEST_F(TelaListaVendas, TelasDeDetalheMostramOEstorno)
{
    DefineFabricaTela(TTelaId::VendaParcelas, CriaTela<TVendaParcelaView>());
    DefineFabricaTela(TTelaId::VendaPagamentos, CriaTela<TVendaPagamentoView>());
    const int inteira = VendaEm(hoje, "52");
    Pagamento(inteira, 1, "52");
    const int emParte = VendaEm(hoje, "40");
    Pagamento(emParte, 1, "40");
    const int intacta = VendaEm(hoje, "10");
    Pagamento(intacta, 1, "10");
    const TTotaisCaixa fechamento = TotaisCaixa(caixa);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, fechamento.Receitas - fechamento.Estornos,
                                                 fechamento.Despesas, fechamento.EmCaixa()));
    AbreCaixa(3, Currency(100));
    dialogos.Limpa();
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(inteira, Currency(52), QStringLiteral("produto devolvido")));
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(emParte, Currency(15), QStringLiteral("um item devolvido")));

    const struct {
        int venda;
        QString cabecalho;
    } casos[] = {
        {inteira, QStringLiteral("Venda: Nº %1 - ESTORNADA (R$ 52,00 devolvidos)").arg(inteira)},
        {emParte, QStringLiteral("Venda: Nº %1 - ESTORNADA EM PARTE (R$ 15,00 devolvidos)").arg(emParte)},
        {intacta, QStringLiteral("Venda: Nº %1").arg(intacta)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabecalho.toStdString());
        auto* itens = Abre<TVendaItensView>(TTelaId::VendaItens, c.venda);
        ASSERT_TRUE(itens);
        EXPECT_EQ(itens->LabelVenda->text(), c.cabecalho);
        // Nada resta a pagar: a devolvida inteira não é mais devida, e a em
        // parte foi paga inteira.
        EXPECT_EQ(itens->LabelTotalRestante->text(), "R$ 0,00");
        auto* parcelas = Abre<TVendaParcelaView>(TTelaId::VendaParcelas, c.venda);
        ASSERT_TRUE(parcelas);
        EXPECT_EQ(parcelas->LabelVenda->text(), c.cabecalho);
        EXPECT_EQ(parcelas->LabelTotalRestante->text(), "R$ 0,00");
        auto* pagamentos = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, c.venda);
        ASSERT_TRUE(pagamentos);
        EXPECT_EQ(pagamentos->LabelVenda->text(), c.cabecalho);
        EXPECT_EQ(pagamentos->LabelTotalRestante->text(), "R$ 0,00");
    }
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QStringLiteral(" | ")).toStdString();
}

// A venda estornada vista numa janela de 1024x768, com os dados de uma venda
// de verdade (crediário com uma parcela recebida e a outra cancelada pelo
// estorno; duas formas devolvida em parte; cliente de nome comprido): o
// cabeçalho de cada tela de detalhe inteiro à vista, sem cortar e sem a tela
// rolar, e nada a pagar; na lista, o tipo de cada uma e a linha de situação
// inteira. Com BALVEX_CAPTURAS=<pasta> cada tela fica
// gravada em PNG, para ver.
TEST_F(TelaListaVendas, VendaEstornadaInteiraAVistaEm1024x768)
{
    DefineFabricaTela(TTelaId::VendaParcelas, CriaTela<TVendaParcelaView>());
    DefineFabricaTela(TTelaId::VendaPagamentos, CriaTela<TVendaPagamentoView>());
    const int cliente = ClienteNovo("MARIA APARECIDA DOS SANTOS OLIVEIRA DE ALBUQUERQUE MELO");
    const int crediario = VendaEm(hoje, "61", cliente);
    const int primeira = Parcela(crediario, "31", hoje.addDays(30), "1/2");
    Parcela(crediario, "30", hoje.addDays(60), "2/2");
    Pagamento(crediario, FormasPagamento::Dinheiro, "31", primeira);
    const int emParte = VendaEm(hoje, "86.40", cliente);
    Pagamento(emParte, FormasPagamento::Dinheiro, "36.40");
    Pagamento(emParte, FormasPagamento::Cheque, "50");
    const TTotaisCaixa fechamento = TotaisCaixa(caixa);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, fechamento.Receitas - fechamento.Estornos,
                                                 fechamento.Despesas, fechamento.EmCaixa()));
    AbreCaixa(3, Currency(100));
    dialogos.Limpa();
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(crediario, Currency(31), QStringLiteral("produto devolvido")));
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(emParte, Currency(40), QStringLiteral("um item devolvido")));

    janela->resize(1024, 768);
    Processa();
    const QString pasta = qEnvironmentVariable("BALVEX_CAPTURAS");
    auto captura = [&](const QString& nome) {
        if (!pasta.isEmpty()) {
            EXPECT_TRUE(janela->grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
        }
    };
    // Inteiro à vista: do tamanho do texto (ou da altura dele, quebrado) e
    // dentro da parte da janela que aparece.
    auto inteiro = [&](QLabel* l) {
        const int largura = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin();
        const bool cabe = l->wordWrap() ? l->height() >= l->heightForWidth(l->width()) : l->width() >= largura;
        const QRect naJanela(l->mapTo(janela.get(), QPoint(0, 0)), l->size());
        return cabe && janela->rect().contains(naJanela) && l->visibleRegion() == QRegion(l->rect());
    };
    const struct {
        int venda;
        const char* nome;
        QString cabecalho;
        const char* tipo;
    } casos[] = {
        {crediario, "crediario", QStringLiteral("Venda: Nº %1 - ESTORNADA (R$ 31,00 devolvidos)").arg(crediario),
         "PARCELADA"},
        {emParte, "em-parte", QStringLiteral("Venda: Nº %1 - ESTORNADA EM PARTE (R$ 40,00 devolvidos)").arg(emParte),
         "A VISTA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabecalho.toStdString());
        const QString nome = QString::fromLatin1(c.nome);
        auto* itens = Abre<TVendaItensView>(TTelaId::VendaItens, c.venda);
        ASSERT_TRUE(itens);
        EXPECT_EQ(itens->LabelVenda->text(), c.cabecalho);
        // Nada resta a pagar: a devolvida inteira não é mais devida, e a em
        // parte foi paga inteira.
        EXPECT_EQ(itens->LabelTotalRestante->text(), "R$ 0,00");
        EXPECT_TRUE(inteiro(itens->LabelVenda)) << "itens";
        EXPECT_TRUE(inteiro(itens->LabelCliente)) << "itens";
        captura(QStringLiteral("itens-") + nome);
        auto* parcelas = Abre<TVendaParcelaView>(TTelaId::VendaParcelas, c.venda);
        ASSERT_TRUE(parcelas);
        EXPECT_EQ(parcelas->LabelVenda->text(), c.cabecalho);
        EXPECT_EQ(parcelas->LabelTotalRestante->text(), "R$ 0,00");
        EXPECT_TRUE(inteiro(parcelas->LabelVenda)) << "parcelas";
        captura(QStringLiteral("parcelas-") + nome);
        auto* pagamentos = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, c.venda);
        ASSERT_TRUE(pagamentos);
        EXPECT_EQ(pagamentos->LabelVenda->text(), c.cabecalho);
        EXPECT_EQ(pagamentos->LabelTotalRestante->text(), "R$ 0,00");
        EXPECT_TRUE(inteiro(pagamentos->LabelVenda)) << "pagamentos";
        captura(QStringLiteral("pagamentos-") + nome);
    }

    ASSERT_TRUE(AbreLista());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int linha = int(IDs().indexOf(c.venda));
        ASSERT_GE(linha, 0);
        PosicionaLinha(lista->DBGridDados, linha);
        Processa();
        // O crediário devolvido segue crediário (as parcelas canceladas pelo
        // estorno não o fazem irregular).
        EXPECT_EQ(VendasTela::Texto(lista->BufDados, linha, "TIPO"), c.tipo);
        EXPECT_TRUE(lista->LabelcStatNF->text().contains(QStringLiteral("ESTORNADA"))) << lista->LabelcStatNF->text().toStdString();
        EXPECT_TRUE(inteiro(lista->LabelcStatNF)) << lista->LabelcStatNF->text().toStdString();
        captura(QStringLiteral("lista-") + QString::fromLatin1(c.nome));
    }
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QStringLiteral(" | ")).toStdString();
}

// A lista conta cada venda pelo que ficou vendido: a devolvida inteira vale
// 0 e a estornada em parte perde o que voltou, na linha (com o estornado ao
// lado) e nos totais; "Estornadas" (F9) mostra só as que devolveram alguma
// coisa.
TEST_F(TelaListaVendas, ListaETotaisSemOQueVoltouAoCliente)
{
    const int inteira = VendaEm(hoje, "100");
    Pagamento(inteira, FormasPagamento::Dinheiro, "100");
    const int emParte = VendaEm(hoje, "50");
    Pagamento(emParte, FormasPagamento::Dinheiro, "50");
    const int intacta = VendaEm(hoje, "30");
    Pagamento(intacta, FormasPagamento::Dinheiro, "30");
    const TTotaisCaixa fechamento = TotaisCaixa(caixa);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, fechamento.Receitas - fechamento.Estornos,
                                                 fechamento.Despesas, fechamento.EmCaixa()));
    AbreCaixa(3, Currency(200));
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(inteira, Currency(100), QStringLiteral("devolvida")));
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(emParte, Currency(20), QStringLiteral("um item")));

    ASSERT_TRUE(AbreLista());
    const auto linha = [&](int venda) {
        const int l = LinhaDoID(lista->BufDados, venda);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(VendasTela::Valor(lista->BufDados, l, "VALOR").ParaTextoBR(),
                 VendasTela::Valor(lista->BufDados, l, "ESTORNADO").ParaTextoBR(),
                 VendasTela::Valor(lista->BufDados, l, "PAGO").ParaTextoBR(),
                 VendasTela::Texto(lista->BufDados, l, "SITUACAO"));
    };
    EXPECT_EQ(linha(inteira), "0,00 100,00 0,00 ESTORNADA");
    EXPECT_EQ(linha(emParte), "30,00 20,00 30,00 ESTORNADA EM PARTE");
    EXPECT_EQ(linha(intacta), "30,00 0,00 30,00 PAGA");
    EXPECT_EQ(lista->LabelTotalVendas->text(), "R$ 60,00");
    EXPECT_EQ(lista->LabelTotalPago->text(), "R$ 60,00");
    EXPECT_EQ(lista->LabelTotalRestante->text(), "R$ 0,00");
    // O estornado é uma coluna da grade.
    const int coluna = VendasTela::Coluna(lista->BufDados, QStringLiteral("ESTORNADO"));
    ASSERT_GE(coluna, 0);
    EXPECT_FALSE(lista->DBGridDados->isColumnHidden(coluna));
    EXPECT_EQ(lista->BufDados->headerData(coluna, Qt::Horizontal).toString(), "Estornado");

    for (int i = 0; i < 3; ++i) Tecla(Qt::Key_F9);
    ASSERT_EQ(lista->Situacao(), 3);
    QList<int> estornadas = IDs();
    std::sort(estornadas.begin(), estornadas.end());
    EXPECT_EQ(estornadas, (QList<int>{inteira, emParte}));
    EXPECT_EQ(lista->LabelTotalVendas->text(), "R$ 30,00");
    EXPECT_EQ(lista->LabelTotalPago->text(), "R$ 30,00");
}

// Impressão: lista vazia avisa; Cancelar não imprime; a folha A4 recebe as
// variáveis da venda em foco e a zebra alterna começando em branco.
TEST_F(TelaListaVendas, ImprimirFolhaA4)
{
    ASSERT_TRUE(AbreLista());
    Tecla(Qt::Key_F6);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Selecione uma venda para imprimir."});

    const int v = VendaEm(hoje, "1234.5");
    Pagamento(v, 1, "1000");
    Tecla(Qt::Key_Return);
    dialogos.Limpa();
    dialogos.RespondeOpcao(2);
    Tecla(Qt::Key_F6);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Como imprimir a venda nº %1?").arg(v));
    EXPECT_EQ(dialogos.Ultimo().Opcoes, (QStringList{"Cupom 80mm", "Folha A4"}));
    EXPECT_EQ(dialogos.Ultimo().Padrao, 7);

    EXPECT_EQ(lista->ReportGetValue("Numero").toInt(), v);
    EXPECT_EQ(lista->ReportGetValue("DataVenda").toString(), hoje.toString("dd/MM/yyyy"));
    EXPECT_EQ(lista->ReportGetValue("ValorTotal").toString(), "R$ 1.234,50");
    EXPECT_EQ(lista->ReportGetValue("Restante").toString(), "R$ 234,50");
    lista->Zebra = false;
    QStringList cores;
    for (int i = 0; i < 3; ++i) {
        TObjetoRelatorio o;
        o.Nome = QStringLiteral("ShapeZebra%1").arg(i);
        lista->ReportEnterRect(o);
        cores << o.Fundo.name();
    }
    TObjetoRelatorio outro;
    outro.Nome = "Memo1";
    lista->ReportEnterRect(outro);
    EXPECT_EQ(cores, (QStringList{"#ffffff", "#f0f0f0", "#ffffff"}));
}

// Situação fiscal pela última NF da venda: sem motivo, rascunho em vermelho;
// autorizada em azul com número, motivo e cStat.
TEST_F(TelaListaVendas, SituacaoFiscal)
{
    const int v = VendaEm(hoje, "10");
    const int nf = Insere(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (65, 1, 321, 0, %1) "
                                         "RETURNING ID").arg(v));
    ASSERT_TRUE(AbreLista());
    EXPECT_EQ(lista->LabelcStatNF->text(), "Status Fiscal: Pendente de Emissão fiscal (NF nº 321 em rascunho)");
    EXPECT_EQ(lista->LabelcStatNF->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 2, CSTAT = 100, XMOTIVO = ' Autorizado o uso da NF-e ' "
                                 "WHERE ID = %1").arg(nf));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(lista->LabelcStatNF->text(), "Status Fiscal: NF nº 321 - Autorizado o uso da NF-e [100]");
    EXPECT_EQ(lista->LabelcStatNF->toolTip(), "Autorizado o uso da NF-e");
    EXPECT_EQ(lista->LabelcStatNF->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));

    // Transmitindo: o botão consulta a nota; sem resposta da consulta, a
    // mensagem dela fica e nada é transmitido de novo.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(nf));
    auto ponte = std::make_shared<TPonteVendas>();
    ponte->Consulta.Situacao = 0;
    ponte->ConsultaOK = false;
    ponte->MensagemConsulta = QStringLiteral("A SEFAZ não respondeu. Confira a internet e consulte de novo.");
    DefinePonteNF(ponte);
    Tecla(Qt::Key_G);
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("consulta %1").arg(nf)});
    EXPECT_EQ(dialogos.Avisos(), QStringList{"A SEFAZ não respondeu. Confira a internet e consulte de novo."});
    DefinePonteNF(nullptr);
}

// Gerar NFC 65 numa venda com a NFC-e rejeitada: consulta a nota e, ela
// continuando rejeitada, oferece transmitir de novo; sim transmite (e a
// DANFCe vai para a impressão), não deixa a nota como está. Rascunho:
// oferece transmitir.
TEST_F(TelaListaVendas, GerarNFCAgeNaNotaRejeitada)
{
    const int v = VendaEm(hoje, "10");
    const int nf = Insere(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA, CHAVE, CSTAT, XMOTIVO, "
                                         "DEST_CNPJCPF) VALUES (65, 1, 321, 3, %1, "
                                         "'35260512345678000190650010000003211000003210', 778, "
                                         "'Rejeicao: Informado NCM inexistente', '12345678909') RETURNING ID")
                              .arg(v));
    auto ponte = std::make_shared<TPonteVendas>();
    ponte->Consulta.Situacao = 3;
    ponte->Consulta.cStat = 217;
    ponte->Consulta.xMotivo = QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ");
    ponte->MensagemConsulta = QStringLiteral("NF-e não consta na base de dados da SEFAZ.");
    DefinePonteNF(ponte);
    ASSERT_TRUE(AbreLista());
    const QString pergunta = QStringLiteral(
        "A NFC-e nº 321 desta venda está REJEITADA (cStat 217 - REJEICAO: NF-E NAO CONSTA NA BASE DE DADOS DA SEFAZ)."
        "\r\n\r\n"
        "Transmitir de novo agora?\r\n\r\nSe o motivo for um dado da nota (produto, cliente, tributação), "
        "transmitir de novo dá a mesma rejeição: corrija a nota na tela de Notas Fiscais ou chame o suporte.");

    // Não: só a consulta.
    dialogos.RespondeConfirma(false);
    Tecla(Qt::Key_G);
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("consulta %1").arg(nf)});
    EXPECT_EQ(dialogos.Avisos(), QStringList{"NF-e não consta na base de dados da SEFAZ."});
    EXPECT_EQ(dialogos.Ultimo().Texto, pergunta);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(nf)), 3);

    // Sim: consulta, transmite, e a autorizada vai para a impressão.
    ponte->Chamadas.clear();
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_G);
    EXPECT_EQ(ponte->Chamadas, (QStringList{QStringLiteral("consulta %1").arg(nf), QStringLiteral("transmite %1").arg(nf),
                                            QStringLiteral("imprime %1 0").arg(nf)}));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{"NF-e não consta na base de dados da SEFAZ.", "Impressora desligada"}));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(nf)), 2);
    EXPECT_EQ(lista->LabelcStatNF->text(), "Status Fiscal: NF nº 321 - AUTORIZADO O USO DA NF-E [100]");

    // Rascunho: pergunta e transmite, sem consultar.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 0, CSTAT = NULL, XMOTIVO = NULL WHERE ID = %1").arg(nf));
    ponte->Chamadas.clear();
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QString());
    Tecla(Qt::Key_G);
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto,
              "A NFC-e nº 321 desta venda está em RASCUNHO: ainda não foi transmitida.\r\n\r\nTransmitir agora?");
    EXPECT_EQ(ponte->Chamadas.value(0), QStringLiteral("transmite %1").arg(nf));
    DefinePonteNF(nullptr);
}

// Aberta pela lista de NFC-e para vincular: título com o número, botão
// visível, filtro guardado ignorado; Esc volta à lista de NF com o ID.
TEST_F(TelaListaVendas, ModoVincular)
{
    const int nf = Insere("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (65, 1, 77, 0) RETURNING ID");
    DefineFabricaTela(TTelaId::NFCe, CriaTela<TTelaVoltaVendas>());
    janela->TelaRetorno = TTelaId::NFCe;
    janela->IDRetorno = nf;
    janela->FiltroVendas.Salvo = true;
    janela->FiltroVendas.Valores["Situacao"] = 2;
    ASSERT_TRUE(AbreLista());
    EXPECT_TRUE(lista->btnVincular->isVisibleTo(lista));
    EXPECT_EQ(lista->LabelTitulo->text(), "Selecione a venda para vincular à NF nº 77");
    EXPECT_EQ(lista->Situacao(), 0);
    EXPECT_FALSE(janela->FiltroVendas.Salvo);
    Tecla(Qt::Key_Escape);
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFCe);
    EXPECT_EQ(static_cast<TTelaVoltaVendas*>(janela->FrameAtual.data())->IDRecebido, nf);
    DefineFabricaTela(TTelaId::NFCe, {});
    janela->TelaRetorno = TTelaId::Nenhuma;
    janela->IDRetorno = 0;
}

} // namespace

}  // namespace lista_vendas_tela_test
