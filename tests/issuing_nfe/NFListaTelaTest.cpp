// Lista de notas aberta pela janela principal, sobre o banco de verdade e uma
// ponte fiscal de mentira: os totais por tipo e finalidade, a cor da linha
// pela situação, o período que anda de mês em mês, as recusas de cada botão
// e os fluxos que seguem para o controlador, tudo pelo teclado.
#include "data/QuorConfig.h"
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "widgets/view.vendas_comum.h"
#include "app/view.principal.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/view.nf_cadastro.h"
#include "issuing/nfe/view.nf_eventos.h"
#include "issuing/nfe/view.nf_lista.h"
#include "pos/view.venda.h"
#include "tests/issuing_nfe/NFTelaTeste.h"
#include "tests/support/TextoNasFalhas.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <memory>

namespace nf_lista_tela_test {

namespace {
class NFListaTela : public TesteTelaNF {};
} // namespace

TEST_F(NFListaTela, TotaisSeparadosPorTipoEFinalidadeEPeriodoDaNotaPedida)
{
    // Março de 2026: saídas, entradas, devoluções dos dois tipos, uma
    // cancelada e um rascunho (nenhum dos dois está em vigor: não somam em
    // total nenhum); uma NFC-e e uma NF-e de fevereiro ficam fora.
    const int saida = Nota(55, 1, 2, "2026-03-10", "TPNF, FINNFE, VNF", "1, 1, 100.50");
    Pagamento(saida, "100.50");
    Nota(55, 2, 2, "2026-03-11", "TPNF, FINNFE, VNF", "1, 4, 20.25");
    const int entrada = Nota(55, 3, 2, "2026-03-12", "TPNF, FINNFE, VNF, XML", "0, 1, 1000, '<nfeProc/>'");
    Pagamento(entrada, "200");
    Pagamento(entrada, "100");
    Nota(55, 4, 0, "2026-03-31", "TPNF, FINNFE, VNF", "0, 4, 5");
    Nota(55, 5, 4, "2026-03-01", "TPNF, FINNFE, VNF", "1, 1, 10");
    Nota(65, 6, 2, "2026-03-15", "TPNF, FINNFE, VNF", "1, 1, 777");
    Nota(55, 7, 2, "2026-02-28", "TPNF, FINNFE, VNF", "1, 1, 888");

    // A lista aberta para a nota de entrada vai para março e a seleciona.
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, entrada);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Modelo(), 55);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2026, 3, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2026, 3, 31));
    EXPECT_EQ(tela->IDSelecionado(), entrada);
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("5 documento(s) encontrado(s)"));

    const struct {
        QLabel* rotulo;
        Currency total;
        const char* valor;
        const char* texto;
    } casos[] = {
        {tela->LabelValorNFs, tela->Totais().Todas, "1120.75", "R$ 1.120,75"},
        {tela->LabelValorNFEntrada, tela->Totais().Entradas, "1000", "R$ 1.000,00"},
        {tela->LabelValorNFSaida, tela->Totais().Saidas, "120.75", "R$ 120,75"},
        {tela->LabelNFsDevolvidas, tela->Totais().Devolvidas, "20.25", "R$ 20,25"},
        {tela->LabelValorPagamentosSaida, tela->Totais().PagamentosSaida, "100.50", "R$ 100,50"},
        {tela->LabelValorPagamentosEntrada, tela->Totais().PagamentosEntrada, "300", "R$ 300,00"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.rotulo->text(), QString::fromUtf8(c.texto)) << c.rotulo->objectName().toStdString();
        const std::optional<Currency> esperado = Currency::DeTexto(QString::fromLatin1(c.valor));
        ASSERT_TRUE(esperado.has_value()) << c.valor;
        EXPECT_TRUE(c.total == *esperado) << c.rotulo->objectName().toStdString();
    }
    EXPECT_EQ(tela->LabelStatus->text(), QStringLiteral("Status: Autorizada"));
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("NF-e (Modelo 55)   -   R$ 1.000,00"));
}

TEST_F(NFListaTela, PeriodoVazioZeraTudoEOTituloFicaSo)
{
    TNFView* tela = Abre<TNFView>(TTelaId::NFCe);
    ASSERT_NE(tela, nullptr);
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(tela->dtpInicio->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("0 documento(s) encontrado(s)"));
    for (QLabel* l : {tela->LabelValorNFs, tela->LabelValorNFEntrada, tela->LabelValorNFSaida, tela->LabelNFsDevolvidas,
                      tela->LabelValorPagamentosSaida, tela->LabelValorPagamentosEntrada})
        EXPECT_EQ(l->text(), QStringLiteral("R$ 0,00")) << l->objectName().toStdString();
    EXPECT_EQ(tela->LabelStatus->text(), QStringLiteral("Status:"));
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("NFC-e (Modelo 65)"));
}

TEST_F(NFListaTela, CorDaLinhaPelaSituacao)
{
    // $BBGGRR da situação para RGB; rascunho com as cores da própria grade.
    const struct {
        int situacao;
        QColor fundo, texto;
    } casos[] = {
        {0, QColor(), QColor()},
        {1, QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80)},
        {2, QColor(0xEF, 0xFB, 0xEF), QColor(0x00, 0x80, 0x00)},
        {3, QColor(0xF5, 0xC9, 0xA9), QColor(0xC0, 0x30, 0x00)},
        {4, QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)},
        {5, QColor(0xDB, 0xA9, 0xF5), QColor(0x80, 0x00, 0x80)},
        {6, QColor(0xD6, 0xD6, 0xD6), QColor(0x80, 0x80, 0x80)},
    };
    QList<int> ids;
    for (const auto& c : casos) ids << Nota(55, 10 + c.situacao, c.situacao, "2026-05-05", "CSTAT", "0");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, ids.first());
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->BufDados->rowCount(), 7);
    tela->DBGridDados->selectionModel()->clearSelection();
    auto* delegado = qobject_cast<QStyledItemDelegate*>(tela->DBGridDados->itemDelegate());
    ASSERT_NE(delegado, nullptr);
    const QColor fundoGrade = [&] {
        QStyleOptionViewItem o;
        o.initFrom(tela->DBGridDados);
        return o.backgroundBrush.color();
    }();
    for (const auto& c : casos) {
        Seleciona(tela, ids.at(c.situacao));
        const int linha = tela->DBGridDados->currentIndex().row();
        tela->DBGridDados->selectionModel()->clearSelection();
        const TCoresSituacaoNF cores = tela->CoresLinha(linha);
        EXPECT_EQ(cores.Fundo, c.fundo) << c.situacao;
        EXPECT_EQ(cores.Texto, c.texto) << c.situacao;
        QStyleOptionViewItem opcao;
        opcao.initFrom(tela->DBGridDados);
        const auto prepara = &TEspiaDelegado::initStyleOption;
        (delegado->*prepara)(&opcao, tela->BufDados->index(linha, 0));
        EXPECT_EQ(opcao.backgroundBrush.color(), c.fundo.isValid() ? c.fundo : fundoGrade) << c.situacao;
        if (c.texto.isValid()) {
            EXPECT_EQ(opcao.palette.color(QPalette::Text), c.texto) << c.situacao;
        }
    }
}

TEST_F(NFListaTela, PeriodoVoltaUmMesComUmaSoCarga)
{
    // Ano bissexto: de 15 de março para 1 a 29 de fevereiro.
    const int fevereiro = Nota(55, 1, 2, "2028-02-29", "VNF", "10");
    Nota(55, 2, 2, "2028-03-01", "VNF", "20");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe);
    ASSERT_NE(tela, nullptr);
    tela->dtpInicio->setDate(QDate(2028, 3, 15));
    tela->dtpFim->setDate(QDate(2028, 3, 20));
    const int cargas = tela->Cargas();

    Aperta(tela->btnPeriodoAnterior);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2028, 2, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2028, 2, 29));
    EXPECT_EQ(tela->Cargas(), cargas + 1);
    EXPECT_EQ(tela->IDSelecionado(), fevereiro);
    EXPECT_EQ(tela->LabelValorNFs->text(), QStringLiteral("R$ 10,00"));

    // E para a frente, de fevereiro para março inteiro.
    Aperta(tela->btnPeriodoProximo);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2028, 3, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2028, 3, 31));
    EXPECT_EQ(tela->Cargas(), cargas + 2);
    EXPECT_EQ(tela->LabelValorNFs->text(), QStringLiteral("R$ 20,00"));
}

TEST_F(NFListaTela, SemLinhaCadaBotaoAvisaENadaVaiParaAPonte)
{
    TNFView* tela = Abre<TNFView>(TTelaId::NFe);
    ASSERT_NE(tela, nullptr);
    const struct {
        TBotao* botao;
        const char* tratador;
        const char* aviso;
    } casos[] = {
        {tela->btnEditar, "btnEditarClick", "Não há NF selecionada para editar!"},
        {tela->btnClonar, "btnClonarClick", "Não há NF selecionada para clonar!"},
        {tela->btnExcluir, "btnExcluirClick", "Não há NF selecionada para excluir!"},
        {tela->btnTransmitir, "btnTransmitirClick", "Não há NF selecionada para emitir!"},
        {tela->btnImprimir, "btnImprimirClick", "Não há NF selecionada para imprimir!"},
        {tela->btnConsultar, "btnConsultarClick", "Não há NF selecionada para consultar!"},
        {tela->btnCancelar, "btnCancelarClick", "Não há NF selecionada para cancelar!"},
        {tela->btnCartaCorrecao, "btnCartaCorrecaoClick", "Não há NF selecionada para a carta de correção!"},
        {tela->btnEventos, "btnEventosClick", "Não há NF selecionada para ver os eventos!"},
        {tela->btnEnviarEmail, "btnEnviarEmailClick", "Não há NF selecionada para enviar por e-mail!"},
        {tela->btnXMLs, "btnXMLsClick", "Não há NF selecionada para exportar!"},
        {tela->btnVincularVenda, "btnVincularVendaClick", "Não há NF selecionada para vincular a uma venda!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        if (c.botao == tela->btnXMLs) dialogos.RespondeOpcao(6);
        Aperta(c.botao);
        ASSERT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)}) << c.tratador;
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFView - ") + QString::fromLatin1(c.tratador));
    }
    // Sem NF, o Inutilizar é o da numeração sem NF na lista: pergunta a série
    // (a desistência não vai à ponte).
    dialogos.Limpa();
    dialogos.Cancela(TTipoDialogo::InputTexto);
    Aperta(tela->btnInutilizar);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::InputTexto);
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("Série da numeração a inutilizar")))
        << dialogos.Ultimo().Titulo.toStdString();
    EXPECT_TRUE(ponte->Chamadas.isEmpty()) << ponte->Chamadas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);
}

// Sem nenhuma NF selecionada (o clique abaixo das linhas tira a seleção),
// o Inutilizar é o dos números que não têm NF na lista, também com notas na
// lista; o número que tem NF é recusado antes da pergunta do "NUNCA MAIS" e
// da justificativa, e nada vai à ponte.
TEST_F(NFListaTela, InutilizarSemNFSelecionadaRecusaAntesDePerguntar)
{
    const int nota = Nota(55, 1, 2, "2026-04-04");
    Nota(55, 2, 0, "2026-04-04");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, nota);
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->IDSelecionado(), nota);
    QWidget* area = tela->DBGridDados->viewport();
    for (const char* numero : {"1", "2"}) {
        SCOPED_TRACE(numero);
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(5, area->height() - 3));
        Processa();
        ASSERT_EQ(tela->IDSelecionado(), 0);
        dialogos.Limpa();
        dialogos.RespondeTexto(QStringLiteral("1")).RespondeTexto(QString::fromLatin1(numero));
        dialogos.RespondeTexto(QString::fromLatin1(numero));
        Aperta(tela->btnInutilizar);
        EXPECT_TRUE(dialogos.Dialogos().first().Titulo.startsWith(QStringLiteral("Série da numeração a inutilizar")));
        EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty());
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        EXPECT_TRUE(dialogos.Avisos().at(0).startsWith(
            QStringLiteral("O número %1 (série 1) tem NF na lista").arg(QString::fromLatin1(numero))))
            << dialogos.Avisos().at(0).toStdString();
        EXPECT_EQ(dialogos.Dialogos().size(), 4); // série, primeiro, último e a recusa
    }
    EXPECT_TRUE(ponte->Chamadas.isEmpty()) << ponte->Chamadas.join(QLatin1Char('\n')).toStdString();
}

TEST_F(NFListaTela, RecusasPelaSituacao)
{
    const QString editar = QStringLiteral("Somente NF em rascunho ou rejeitada pode ser editada!");
    const QString excluir = QStringLiteral("Somente NF em RASCUNHO ou REJEITADA pode ser excluída!\r\n"
                                           "Nota que a SEFAZ autorizou se CANCELA, não se apaga.");
    const QString emitir = QStringLiteral("Somente NF em rascunho ou rejeitada pode ser emitida!");
    const QString imprimir = QStringLiteral("Esta NF não tem documento para imprimir!");
    const QString consultar = QStringLiteral("Só dá para consultar NF que já foi enviada à SEFAZ!");
    const QString cancelar = QStringLiteral("Somente NF AUTORIZADA pode ser cancelada!");
    const QString inutilizar = QStringLiteral("Só dá para inutilizar a numeração de NF em rascunho ou rejeitada!\r\n"
                                              "Nota que já existe na SEFAZ se CANCELA, não se inutiliza.\r\n"
                                              "Para inutilizar números que não têm NF na lista, tire a seleção "
                                              "(clique abaixo das linhas) e use Inutilizar de novo.");
    const QString email = QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA!");

    QList<int> ids;
    for (int s = 0; s <= 6; ++s) ids << Nota(55, 20 + s, s, "2026-04-04");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, ids.first());
    ASSERT_NE(tela, nullptr);
    const struct {
        int situacao;
        TBotao* botao;
        QString aviso;
    } casos[] = {
        // Uma nota transmitindo não se edita, transmite, imprime, inutiliza nem exclui.
        {1, tela->btnEditar, editar},     {1, tela->btnTransmitir, emitir}, {1, tela->btnImprimir, imprimir},
        {1, tela->btnInutilizar, inutilizar}, {1, tela->btnExcluir, excluir},
        {2, tela->btnEditar, editar},     {4, tela->btnEditar, editar},     {2, tela->btnExcluir, excluir},
        {6, tela->btnExcluir, excluir},   {2, tela->btnTransmitir, emitir}, {5, tela->btnTransmitir, emitir},
        {6, tela->btnImprimir, imprimir}, {0, tela->btnConsultar, consultar}, {6, tela->btnConsultar, consultar},
        {0, tela->btnCancelar, cancelar}, {4, tela->btnCancelar, cancelar}, {2, tela->btnInutilizar, inutilizar},
        {4, tela->btnEnviarEmail, email}, {0, tela->btnEnviarEmail, email},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        Seleciona(tela, ids.at(c.situacao));
        Aperta(c.botao);
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso}) << c.botao->objectName().toStdString() << " " << c.situacao;
        EXPECT_EQ(dialogos.Dialogos().size(), 1) << c.botao->objectName().toStdString() << " " << c.situacao;
    }
    EXPECT_TRUE(ponte->Chamadas.isEmpty()) << ponte->Chamadas.join(QLatin1Char('\n')).toStdString();

    // A transmitindo pode ser consultada.
    dialogos.Limpa();
    Seleciona(tela, ids.at(1));
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnConsultar);
    EXPECT_EQ(dialogos.Dialogos().first().Titulo, QStringLiteral("Consulta da NF"));
    EXPECT_EQ(dialogos.Dialogos().first().Texto, QStringLiteral("Perguntar à SEFAZ a situação da NF nº 21?"));
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("consulta %1").arg(ids.at(1))});
}

// A NF que ficou "transmitindo" com o documento assinado guardado (o programa
// parou no meio do envio) vai pelo Transmitir da lista: a transmissão decide
// (a consulta da chave e o mesmo texto). Sem documento guardado, a recusa de sempre.
TEST_F(NFListaTela, TransmitirRetomaATransmitindoComDocumentoGuardado)
{
    const int travada = Nota(55, 41, 1, "2026-04-04");
    banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, TENTATIVA, "
                                 "DIGEST, XML, RESULTADO) VALUES (%1, '3526041234567800019555001000000041912345678', "
                                 "12345678, 1, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'x', '<NFe/>', 0)")
                      .arg(travada));
    const int semDocumento = Nota(55, 42, 1, "2026-04-04");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, travada);
    ASSERT_NE(tela, nullptr);

    dialogos.Limpa();
    Seleciona(tela, semDocumento);
    Aperta(tela->btnTransmitir);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Somente NF em rascunho ou rejeitada pode ser emitida!")});
    EXPECT_TRUE(ponte->Chamadas.isEmpty()) << ponte->Chamadas.join(QLatin1Char('\n')).toStdString();

    dialogos.Limpa();
    Seleciona(tela, travada);
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnTransmitir);
    EXPECT_EQ(dialogos.Dialogos().first().Texto, QStringLiteral("Transmitir a NF nº 41 para a SEFAZ?"));
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("transmite %1").arg(travada)});
}

TEST_F(NFListaTela, TransmitirPerguntaChamaOControladorERecarrega)
{
    const int rascunho = Nota(55, 7, 0, "2026-04-04");
    const int autorizada = Nota(55, 8, 2, "2026-04-05");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, rascunho);
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->IDSelecionado(), rascunho);

    // "Não" não transmite.
    dialogos.RespondeConfirma(false);
    Aperta(tela->btnTransmitir);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Emissão da NF"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Transmitir a NF nº 7 para a SEFAZ?"));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());

    const int cargas = tela->Cargas();
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnTransmitir);
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("transmite %1").arg(rascunho)});
    EXPECT_EQ(tela->Cargas(), cargas + 1);
    EXPECT_EQ(tela->IDSelecionado(), rascunho);
    Q_UNUSED(autorizada);
}

TEST_F(NFListaTela, ImpressaoPerguntaOFormatoSoNaNFCe)
{
    const int nfce = Nota(65, 31, 2, "2026-04-04");
    TNFView* tela = Abre<TNFView>(TTelaId::NFCe, nfce);
    ASSERT_NE(tela, nullptr);
    const struct {
        int resposta;
        QStringList chamadas;
    } casos[] = {
        {2, {}},
        {6, {QStringLiteral("imprime %1 1").arg(nfce)}},
        {7, {QStringLiteral("imprime %1 2").arg(nfce)}},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        ponte->Chamadas.clear();
        dialogos.RespondeOpcao(c.resposta);
        Aperta(tela->btnImprimir);
        const TDialogoRegistrado d = dialogos.Dialogos().value(0);
        EXPECT_EQ(d.Titulo, QStringLiteral("Impressão da NF"));
        EXPECT_EQ(d.Texto, QStringLiteral("Como imprimir a NFC-e nº 31?"));
        EXPECT_EQ(d.Opcoes, (QStringList{QStringLiteral("Cupom 80mm"), QStringLiteral("Folha A4")}));
        EXPECT_EQ(d.Padrao, 2);
        EXPECT_EQ(ponte->Chamadas, c.chamadas) << c.resposta;
    }

    // NF-e: folha A4 sem pergunta.
    const int nfe = Nota(55, 32, 4, "2026-04-04");
    ponte->Chamadas.clear();
    dialogos.Limpa();
    tela = Abre<TNFView>(TTelaId::NFe, nfe);
    ASSERT_NE(tela, nullptr);
    Aperta(tela->btnImprimir);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("imprime %1 2").arg(nfe)});
}

TEST_F(NFListaTela, EditarENovoAbremAEdicaoPeloControlador)
{
    const int rejeitada = Nota(55, 40, 3, "2026-04-04");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, rejeitada);
    ASSERT_NE(tela, nullptr);
    Aperta(tela->btnEditar);
    Processa();
    // A tela de edição recebe o ID e o modo 2.
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
    auto* edicao = qobject_cast<TNFCadastroView*>(janela->FrameAtual.data());
    ASSERT_NE(edicao, nullptr);
    EXPECT_EQ(edicao->GetID(), rejeitada);
    EXPECT_EQ(edicao->GetModo(), 2);

    tela = Abre<TNFView>(TTelaId::NFCe);
    ASSERT_NE(tela, nullptr);
    dialogos.RespondeConfirma(false);
    Aperta(tela->btnNovo);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Nova NF"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Criar uma nova NFC-e (65)?"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFCe);
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnNovo);
    Processa();
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFCeCadastro);
    edicao = qobject_cast<TNFCadastroView*>(janela->FrameAtual.data());
    ASSERT_NE(edicao, nullptr);
    // A edição aberta no modo 1 grava o rascunho (uma nota nova só) e segue no modo 2.
    EXPECT_EQ(edicao->GetModo(), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT MODELO FROM NF WHERE ID = %1").arg(edicao->GetID())), 65);
}

TEST_F(NFListaTela, ExcluirPedeOSuporteEFicaNaLinhaDeCima)
{
    const int antiga = Nota(55, 50, 2, "2026-04-01");
    const int rascunho = Nota(55, 51, 0, "2026-04-02");
    const int nova = Nota(55, 52, 2, "2026-04-03");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, rascunho);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->btnExcluir->toolTip(),
              QStringLiteral("Somente o Suporte pode excluir uma NF devido,\r\na integridade da numeração das NFs."));

    // Sem a senha do suporte nada sai.
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("errada"));
    Aperta(tela->btnExcluir);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1").arg(rascunho)), 1);
    EXPECT_EQ(tela->IDSelecionado(), rascunho);

    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("8085617"));
    Aperta(tela->btnExcluir);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1").arg(rascunho)), 0);
    // Mais novas primeiro: a linha de cima da excluída é a nota 52.
    EXPECT_EQ(tela->IDSelecionado(), nova);
    EXPECT_EQ(tela->BufDados->rowCount(), 2);
    Q_UNUSED(antiga);
}

TEST_F(NFListaTela, EventosVinculoEContabilidadeSeguemComANota)
{
    const int nf = Nota(55, 60, 2, "2026-03-10");
    const int vinculada = Nota(55, 61, 2, "2026-03-11", "ID_VENDA", "NULL");
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, ATIVO) "
                                 "VALUES (90, 1, 1, (SELECT MIN(ID) FROM TIPOS_VENDA), 1, TRUE)"));
    banco.Executa(QStringLiteral("UPDATE NF SET ID_VENDA = 90 WHERE ID = %1").arg(vinculada));

    // Eventos: a tela 33 recebe a nota.
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, nf);
    ASSERT_NE(tela, nullptr);
    Aperta(tela->btnEventos);
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFEventos);
    auto* eventos = Atual<TNFEventosView>();
    ASSERT_NE(eventos, nullptr);
    EXPECT_EQ(eventos->GetID(), nf);

    // Vínculo de nota sem venda: a lista de vendas abre pedindo a venda para esta NF.
    tela = Abre<TNFView>(TTelaId::NFe, nf);
    ASSERT_NE(tela, nullptr);
    Aperta(tela->btnVincularVenda);
    ASSERT_EQ(janela->TelaAtual, TTelaId::Vendas);
    auto* vendas = Atual<TVendasView>();
    ASSERT_NE(vendas, nullptr);
    EXPECT_EQ(vendas->TelaRetorno, TTelaId::NFe);
    EXPECT_EQ(vendas->IDRetorno, nf);
    EXPECT_EQ(vendas->LabelTitulo->text(), QStringLiteral("Selecione a venda para vincular à NF nº 60"));

    // Nota vinculada: a pergunta; "Ver a venda" abre a venda.
    tela = Abre<TNFView>(TTelaId::NFe, vinculada);
    ASSERT_NE(tela, nullptr);
    dialogos.Limpa();
    dialogos.RespondeOpcao(2);
    Aperta(tela->btnVincularVenda);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Vínculo da venda"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("A NF nº 61 está vinculada à venda nº 90."));
    EXPECT_EQ(dialogos.Ultimo().Opcoes, (QStringList{QStringLiteral("Ver a venda"), QStringLiteral("Desvincular")}));
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);

    // Contabilidade: vai com o modelo e o período da lista (um mês inteiro).
    Config->SetNFAmbienteProducao(true);
    dialogos.Limpa();
    tela->dtpFim->setDate(QDate(2026, 3, 30));
    Aperta(tela->btnEnviarPeridoContabilidade);
    ASSERT_FALSE(dialogos.Avisos().isEmpty());
    EXPECT_TRUE(dialogos.Avisos().first().startsWith(QStringLiteral("O envio para a contabilidade é sempre de UM MÊS INTEIRO.")))
        << dialogos.Avisos().first().toStdString();
    EXPECT_TRUE(dialogos.Avisos().first().contains(QStringLiteral("01/03/2026 a 31/03/2026")));
    EXPECT_EQ(tela->btnEnviarPeridoContabilidade->Caption(), QStringLiteral("Enviar para a contabilidade"));
}

TEST_F(NFListaTela, TeclasDoClienteDaCalculadoraDaChaveEDoFechar)
{
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (ID, RAZAO, CNPJ, ATIVO) VALUES (50, 'CLIENTE CINQUENTA', '12345678000195', TRUE)"));
    const int doCliente = Nota(55, 70, 2, "2026-06-01", "ID_CLIENTE, CHAVE, VNF",
                               "50, '35260612345678000195550010000000701000000709', 1234.5");
    const int consumidor = Nota(55, 71, 0, "2026-06-02", "DEST_XNOME, DEST_CNPJCPF, VNF",
                                "'CONSUMIDOR AVULSO', '52998224725', 10");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, consumidor);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(),
              QStringLiteral("NF-e (Modelo 55)   -   CONSUMIDOR AVULSO   -   529.982.247-25   -   R$ 10,00"));
    EXPECT_EQ(tela->LabelStatus->text(), QStringLiteral("Status: Rascunho"));
    EXPECT_EQ(tela->BufDados->rowCount(), 2);

    // F1 mostra a caixa do código; o código + Enter filtra pelo cliente.
    EXPECT_FALSE(tela->EditIDCliente->isVisible());
    Tecla(Qt::Key_F1);
    ASSERT_TRUE(tela->EditIDCliente->isVisible());
    EXPECT_TRUE(tela->EditIDCliente->hasFocus());
    QTest::keyClicks(tela->EditIDCliente, QStringLiteral("50"));
    EXPECT_EQ(tela->EditIDCliente->text(), QStringLiteral("50"));
    EXPECT_EQ(QApplication::focusWidget(), tela->EditIDCliente);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(tela->BufDados->rowCount(), 1);
    EXPECT_EQ(tela->IDSelecionado(), doCliente);
    EXPECT_TRUE(tela->LabelCliente->text().startsWith(QStringLiteral("CLIENTE CINQUENTA")));
    EXPECT_FALSE(tela->EditIDCliente->isVisible());
    EXPECT_EQ(tela->LabelTitulo->text(),
              QStringLiteral("NF-e (Modelo 55)   -   50 - CLIENTE CINQUENTA   -   12.345.678/0001-95   -   R$ 1.234,50"));

    // Código que não existe abre a busca; sem escolha volta a todos.
    int buscas = 0;
    TNFView::BuscaCliente() = [&buscas] {
        ++buscas;
        return 0;
    };
    Tecla(Qt::Key_F1);
    QTest::keyClicks(tela->EditIDCliente, QStringLiteral("999"));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(tela->LabelCliente->text(), QStringLiteral("Todos"));
    EXPECT_EQ(tela->BufDados->rowCount(), 2);

    // F2 busca (escolhendo o 50), F3 limpa.
    TNFView::BuscaCliente() = [] { return 50; };
    Tecla(Qt::Key_F2);
    EXPECT_EQ(tela->BufDados->rowCount(), 1);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(tela->BufDados->rowCount(), 2);
    EXPECT_EQ(tela->LabelCliente->text(), QStringLiteral("Todos"));

    // C abre a calculadora.
    dialogos.Limpa();
    dialogos.RespondeCalculadora(QString());
    tela->DBGridDados->setFocus();
    Tecla(Qt::Key_C);
    EXPECT_EQ(dialogos.Pendentes(), 0);

    // Duplo clique copia a chave; sem chave, o aviso.
    Seleciona(tela, doCliente);
    dialogos.Limpa();
    tela->DBGridDadosDblClick();
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("Chave 35260612345678000195550010000000701000000709 copiada!")});
    Seleciona(tela, consumidor);
    dialogos.Limpa();
    tela->DBGridDadosDblClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Esta NF ainda não tem chave.")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Chave da NF"));

    // Esc volta à tela de onde a lista veio.
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

TEST_F(NFListaTela, TodosOsBotoesAlcancaveisPeloTab)
{
    // Com mais de uma linha: a grade não pode prender o Tab.
    Nota(55, 80, 2, "2026-04-04");
    const int segunda = Nota(55, 81, 0, "2026-04-05");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, segunda);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(BotoesForaDoTab(tela, tela->DBGridDados), QStringList());
}

TEST_F(NFListaTela, FluxosDeCadaBotaoVaoAoControlador)
{
    const int rascunho = Nota(55, 90, 0, "2026-03-10");
    const int autorizada = Nota(55, 91, 2, "2026-03-11");
    const QString r = QString::number(rascunho), a = QString::number(autorizada);
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, autorizada);
    ASSERT_NE(tela, nullptr);
    const struct {
        TBotao* botao;
        int nf;
        std::function<void()> roteiro;
        QStringList chamadas;
        bool recarrega;
    } casos[] = {
        {tela->btnConsultar, autorizada, [&] { dialogos.RespondeConfirma(true); }, {"consulta " + a}, true},
        {tela->btnCancelar, autorizada,
         [&] { dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("CLIENTE DESISTIU DA COMPRA")); },
         {"cancela " + a, "consulta " + a}, true},
        {tela->btnInutilizar, rascunho,
         [&] { dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("NUMERO PULADO POR FALHA NO SISTEMA")); },
         {"inutiliza " + r}, true},
        {tela->btnCartaCorrecao, autorizada,
         [&] { dialogos.RespondeConfirma(true).RespondeMemo(QStringLiteral("CORRECAO DO ENDERECO DE ENTREGA")); },
         {"carta " + a}, true},
        {tela->btnEnviarEmail, autorizada,
         [&] { dialogos.RespondeTexto(QStringLiteral("cliente@exemplo.com.br")).RespondeConfirma(true); },
         {"email " + a + " cliente@exemplo.com.br"}, false},
        {tela->btnXMLs, autorizada, [&] { dialogos.RespondeOpcao(6).RespondePasta(pasta.Caminho()); },
         {"exporta " + a}, false},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        ponte->Chamadas.clear();
        Seleciona(tela, c.nf);
        c.roteiro();
        const int cargas = tela->Cargas();
        Aperta(c.botao);
        EXPECT_EQ(ponte->Chamadas, c.chamadas) << c.botao->objectName().toStdString();
        EXPECT_EQ(dialogos.Pendentes(), 0) << c.botao->objectName().toStdString();
        EXPECT_EQ(tela->Cargas(), cargas + (c.recarrega ? 1 : 0)) << c.botao->objectName().toStdString();
        // A nota continua selecionada depois de recarregar.
        EXPECT_EQ(tela->IDSelecionado(), c.nf) << c.botao->objectName().toStdString();
    }
}

// A SEFAZ (ou o servidor de e-mail) que demora a responder não prende a
// janela: cada botão que fala com ela roda a chamada fora da thread da
// janela, com a caixa de espera dizendo o que está acontecendo, e o desfecho
// aparece no fim.
TEST_F(NFListaTela, SefazQueDemoraNaoPrendeAJanela)
{
    const int rascunho = Nota(55, 70, 0, "2026-03-10");
    const int autorizada = Nota(55, 71, 2, "2026-03-11");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, autorizada);
    ASSERT_NE(tela, nullptr);
    TRespostaPresa presa;
    ponte->Presa = &presa;
    const struct {
        TBotao* botao;
        int nf;
        std::function<void()> roteiro;
        const char* espera;
        const char* desfecho;
    } casos[] = {
        {tela->btnTransmitir, rascunho, [&] { dialogos.RespondeConfirma(true); },
         "Transmitindo a NF nº 70 para a SEFAZ...", "Sem resposta"},
        {tela->btnConsultar, autorizada, [&] { dialogos.RespondeConfirma(true); }, "Consultando a NF na SEFAZ...",
         "Sem resposta"},
        {tela->btnCancelar, autorizada,
         [&] { dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("CLIENTE DESISTIU DA COMPRA")); },
         "Cancelando a NF nº 71 na SEFAZ...", "NF CANCELADA na SEFAZ.\r\n"},
        {tela->btnInutilizar, rascunho,
         [&] { dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("NUMERO PULADO POR FALHA NO SISTEMA")); },
         "Inutilizando a numeração 70 na SEFAZ...", "Numeração INUTILIZADA na SEFAZ.\r\n"},
        {tela->btnCartaCorrecao, autorizada,
         [&] { dialogos.RespondeConfirma(true).RespondeMemo(QStringLiteral("CORRECAO DO ENDERECO DE ENTREGA")); },
         "Enviando a carta de correção da NF nº 71...", "Carta de correção REGISTRADA na SEFAZ.\r\n"},
        {tela->btnEnviarEmail, autorizada,
         [&] { dialogos.RespondeTexto(QStringLiteral("cliente@exemplo.com.br")).RespondeConfirma(true); },
         "Enviando a NF nº 71 por e-mail...", "E-mail enviado para cliente@exemplo.com.br."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao->objectName().toStdString());
        dialogos.Limpa();
        Seleciona(tela, c.nf);
        c.roteiro();
        const TJanelaNaEspera visto = FazComRespostaPresa(presa, [&] { Aperta(c.botao); });
        EXPECT_TRUE(EsperouNaCaixa(visto, QString::fromUtf8(c.espera)));
        EXPECT_EQ(dialogos.Pendentes(), 0);
        EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QString::fromUtf8(c.desfecho))) << dialogos.Ultimo().Texto.toStdString();
    }
}

TEST_F(NFListaTela, ClonarAbreAEdicaoDoRascunhoNovo)
{
    const int origem = Nota(55, 95, 2, "2026-03-10", "TPNF, FINNFE, VNF", "1, 1, 50");
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, origem);
    ASSERT_NE(tela, nullptr);
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnClonar);
    Processa();
    const int novo = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM NF")));
    ASSERT_NE(novo, origem);
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
    auto* edicao = qobject_cast<TNFCadastroView*>(janela->FrameAtual.data());
    ASSERT_NE(edicao, nullptr);
    EXPECT_EQ(edicao->GetID(), novo);
    EXPECT_EQ(edicao->GetModo(), 2);
}

TEST_F(NFListaTela, CorDaLinhaDeStatusPelaSituacao)
{
    const struct {
        int situacao;
        QColor cor;
    } casos[] = {
        {0, QColor(0xFF, 0x00, 0x00)}, {3, QColor(0xFF, 0x00, 0x00)}, {2, QColor(0x00, 0x80, 0x00)},
        {1, QColor(0x00, 0x00, 0x80)}, {4, QColor(0x00, 0x00, 0x80)}, {6, QColor(0x00, 0x00, 0x80)},
    };
    QMap<int, int> ids;
    for (const auto& c : casos)
        ids[c.situacao] = Nota(55, 300 + c.situacao, c.situacao, "2026-07-07", "CSTAT, XMOTIVO, XML",
                               QStringLiteral("%1, ' Motivo %1 ', '<nfeProc/>'").arg(200 + c.situacao));
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, ids.first());
    ASSERT_NE(tela, nullptr);
    for (const auto& c : casos) {
        Seleciona(tela, ids[c.situacao]);
        EXPECT_EQ(tela->LabelStatus->palette().color(QPalette::WindowText), c.cor) << c.situacao;
        EXPECT_TRUE(tela->LabelStatus->text().endsWith(QStringLiteral(" [%1] - Motivo %1").arg(200 + c.situacao)))
            << tela->LabelStatus->text().toStdString();
        EXPECT_EQ(tela->LabelStatus->toolTip(), QStringLiteral("Motivo %1").arg(200 + c.situacao));
    }
}

// Uma NF-e enviada à SEFAZ cuja resposta não chegou (nem a da consulta): a
// versão enviada segue sem desfecho e a nota pode estar autorizada. A lista a
// mostra aguardando a confirmação, com as cores de quem está com a SEFAZ,
// nunca como rejeitada; Excluir e Inutilizar são recusados dizendo por quê e
// mandando ao Consultar, sem perguntar nada, e nada sai do banco nem vai à
// ponte. A rejeitada de verdade (a versão recusada) segue como rejeitada.
TEST_F(NFListaTela, EnviadaSemRespostaAguardaConfirmacaoENaoSeExcluiNemInutiliza)
{
    const QString chave = QStringLiteral("35260512345678000195550010000000611234567812");
    const int aguardando =
        Nota(55, 61, 3, "2026-05-06", "CHAVE, CSTAT, XMOTIVO",
             QStringLiteral("'%1', 0, 'A SEFAZ NAO RESPONDEU AO ENVIO NEM A CONSULTA DA CHAVE'").arg(chave));
    const int rejeitada = Nota(55, 62, 3, "2026-05-06", "CSTAT, XMOTIVO", "225, 'REJEICAO: FALHA NO SCHEMA XML'");
    for (const auto& [id, resultado] : {std::pair{aguardando, 0}, std::pair{rejeitada, 3}})
        banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, XML, "
                                     "RESULTADO) VALUES (%1, '%2', 12345678, 1, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, "
                                     "'ZGlnZXN0', '<NFe/>', %3)")
                          .arg(id)
                          .arg(chave)
                          .arg(resultado));
    TNFView* tela = Abre<TNFView>(TTelaId::NFe, aguardando);
    ASSERT_NE(tela, nullptr);

    Seleciona(tela, aguardando);
    int linha = tela->DBGridDados->currentIndex().row();
    EXPECT_EQ(VendasTela::Texto(tela->BufDados, linha, QStringLiteral("STATUS")),
              QStringLiteral("Aguardando confirmação da SEFAZ"));
    EXPECT_TRUE(tela->LabelStatus->text().startsWith(QStringLiteral("Status: Aguardando confirmação da SEFAZ")))
        << tela->LabelStatus->text().toStdString();
    EXPECT_EQ(tela->LabelStatus->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(tela->CoresLinha(linha).Fundo, QColor(0xA9, 0xC9, 0xF5));

    for (TBotao* botao : {tela->btnExcluir, tela->btnInutilizar}) {
        SCOPED_TRACE(botao->objectName().toStdString());
        dialogos.Limpa();
        Seleciona(tela, aguardando);
        Aperta(botao);
        ASSERT_EQ(dialogos.Mensagens().size(), 1) << dialogos.Mensagens().join('|').toStdString();
        const QString aviso = dialogos.Mensagens().first();
        EXPECT_TRUE(aviso.contains(QStringLiteral("aguarda a confirmação"))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("pode estar AUTORIZADA"))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("Use Consultar"))) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral("REJEITADA"))) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral("INUTILIZE"))) << aviso.toStdString();
        EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty());
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(aguardando)), 3);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID_NF = %1").arg(aguardando)), 0);
    }

    Seleciona(tela, rejeitada);
    linha = tela->DBGridDados->currentIndex().row();
    EXPECT_EQ(VendasTela::Texto(tela->BufDados, linha, QStringLiteral("STATUS")),
              QStringLiteral("Rejeitada [225]"));
    EXPECT_EQ(tela->CoresLinha(linha).Fundo, QColor(0xF5, 0xC9, 0xA9));
}

}  // namespace nf_lista_tela_test
