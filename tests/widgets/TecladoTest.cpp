// Roteamento do teclado: a tabela tela x tecla -> alvo executada contra uma
// tela falsa que tem todos os componentes e métodos com os nomes das rotas,
// os caracteres digitados, Esc sem login, setas no combo e na grade,
// Ctrl+Enter no memo, Enter como Tab e as teclas de verdade (QTest) chegando
// pelo filtro da janela, também na janela principal.
#include "data/QuorCore.h"
#include "widgets/QuorTeclado.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "masterdata/view.cliente.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

// Tudo o que a rota fez, na ordem.
QStringList g_registro;

// Tela falsa: os métodos que as rotas chamam registram a chamada.
class TTelaTeclado : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    Q_INVOKABLE void AdicionaItemPorCodigo(const QString& codigo) { g_registro << "AdicionaItemPorCodigo(" + codigo + ")"; }
    Q_INVOKABLE void CarregaClientePorID(const QString& id) { g_registro << "CarregaClientePorID(" + id + ")"; }
    Q_INVOKABLE void TeclaFuncao(int n) { g_registro << QStringLiteral("TeclaFuncao(%1)").arg(n); }
    Q_INVOKABLE void DefineEmitir(int n) { g_registro << QStringLiteral("DefineEmitir(%1)").arg(n); }
    Q_INVOKABLE void DigitaCodigo(QChar c) { g_registro << "DigitaCodigo(" + QString(c) + ")"; }
    Q_INVOKABLE void DefineQuantidade(const QString& texto) { g_registro << "DefineQuantidade(" + texto + ")"; }
    Q_INVOKABLE void AbrePizza() { g_registro << "AbrePizza()"; }
    Q_INVOKABLE void AbreMesaDigitada() { g_registro << "AbreMesaDigitada()"; }
    Q_INVOKABLE void MarcaLinha() { g_registro << "MarcaLinha()"; }
    Q_INVOKABLE void DetalhaSelecionada() { g_registro << "DetalhaSelecionada()"; }
    Q_INVOKABLE void AlternaIDCliente() { g_registro << "AlternaIDCliente()"; }
    Q_INVOKABLE void ProximoTipoVenda() { g_registro << "ProximoTipoVenda()"; }
    Q_INVOKABLE void ProximaSituacao() { g_registro << "ProximaSituacao()"; }
    Q_INVOKABLE void SelecionaAnterior() { g_registro << "SelecionaAnterior()"; }
    Q_INVOKABLE void SelecionaProximo() { g_registro << "SelecionaProximo()"; }
    // Tratador só por nome (sem componente): o botão que a tela não criou.
    Q_INVOKABLE void btnSoMetodoClick() { g_registro << "btnSoMetodoClick()"; }
};

// Host falso: registra o que o roteamento pede à janela.
class THostFalso : public IJanelaTeclado {
public:
    // Número da tela, como as tabelas dos casos o escrevem.
    int Tela = 0;
    QWidget* Frame = nullptr;
    bool EstaLogado = true;
    bool Enter = true;
    int Voltar = 2;

    TTelaId TelaAtual() override { return static_cast<TTelaId>(Tela); }
    QWidget* FrameAtual() override { return Frame; }
    bool Logado() override { return EstaLogado; }
    bool EnterAtivo() override { return Enter; }
    void SetTelaVoltar(TTelaId tela) override
    {
        Voltar = NumeroTela(tela);
        g_registro << QStringLiteral("TelaVoltar(%1)").arg(Voltar);
    }
    void AbreTela(TTelaId tela) override { g_registro << QStringLiteral("AbreTela(%1)").arg(NumeroTela(tela)); }
    void MostraInicio() override { g_registro << "MostraInicio"; }
    void AtualizaLogin(bool logado) override { g_registro << QStringLiteral("AtualizaLogin(%1)").arg(logado); }
    void Fecha() override { g_registro << "Fecha"; }
    void ClicaMenu(const QString& item) override { g_registro << "menu:" + item; }
};

// Nomes de botão das rotas (a tela falsa cria um TBotao para cada um).
const QStringList& NomesBotoes()
{
    static const QStringList nomes = {
        "btnAbrir", "btnAcrescimo", "btnAdd", "btnAddItem", "btnAdicionarPagamento", "btnAlternar",
        "btnAniversariantes", "btnBaixarXML", "btnBalanca", "btnBalanco", "btnBuscaCliente", "btnBuscaProduto",
        "btnBuscar", "btnCTE", "btnCTEOS", "btnCaixa", "btnCalc", "btnCancelar", "btnChave", "btnCiencia",
        "btnClientes", "btnClonar", "btnClonarFornecedor", "btnConfirmar", "btnContasPagar", "btnCriarParcelas",
        "btnDanfe", "btnDescr", "btnDesconto", "btnDespesas", "btnEditaDadosCliente", "btnEditar", "btnExcluir",
        "btnExcluirItem", "btnExcluirPagamento", "btnExcluirParcela", "btnExcluirTodas", "btnExcluirVenda",
        "btnExportar", "btnExportarSelecionada", "btnFaturar", "btnFecha", "btnFechar", "btnFecharCaixa",
        "btnFecharVenda", "btnFiltrar", "btnGaveta", "btnGerarCarne", "btnGerarNFC", "btnGerarNFE", "btnImportar",
        "btnImprimir", "btnItens", "btnItensVenda", "btnLimpaCliente", "btnLimparParcelas", "btnLimparVenda",
        "btnMDF", "btnMovimento", "btnNF", "btnNFC", "btnNFE", "btnNovo", "btnOcultarBotoes", "btnPagamentos",
        "btnParcelas", "btnPermissoes", "btnProdutos", "btnQtd", "btnQtdItem", "btnReceberParcelasSelecionadas",
        "btnRecalcular", "btnRegistrarPagamento", "btnRejeitar", "btnReimprimir", "btnRemoverItem", "btnSalvar",
        "btnSangria", "btnSelecionarTodos", "btnTroco", "btnValorUn", "btnValorUnitario", "btnVendas",
        "btnVendedor", "btnVincular", "btnClientes",
    };
    return nomes;
}

// Monta a tela falsa completa.
TTelaTeclado* NovaTelaCompleta(QWidget* dono)
{
    auto* tela = new TTelaTeclado(dono);
    tela->setObjectName("TelaTeclado");
    auto* arranjo = new QVBoxLayout(tela);
    for (const QString& nome : NomesBotoes()) {
        if (tela->findChild<TBotao*>(nome)) continue;
        auto* b = new TBotao(tela);
        b->setObjectName(nome);
        b->SetIntervaloClique(0);
        b->OnClick = [nome] { g_registro << "clica:" + nome; };
        arranjo->addWidget(b);
    }
    auto edit = [&](const char* nome, const char* texto) {
        auto* e = new QLineEdit(QString::fromLatin1(texto), tela);
        e->setObjectName(nome);
        arranjo->addWidget(e);
        return e;
    };
    edit("EditNeutro", "");
    edit("EditIDCliente", "77");
    edit("EditCod", "123");
    edit("EditBusca", "");
    edit("LabeledEditBusca", "");
    edit("EditIdentificacaoPagamento", "");
    auto marca = [&](const char* nome) {
        auto* c = new QCheckBox(tela);
        c->setObjectName(nome);
        QObject::connect(c, &QCheckBox::toggled, [nome](bool m) { g_registro << QStringLiteral("alterna:%1=%2").arg(nome).arg(m); });
        arranjo->addWidget(c);
    };
    marca("CheckBoxAtivos");
    marca("CheckBoxGerarCarne");
    auto* combo = new QComboBox(tela);
    combo->setObjectName("ComboBoxFormaPagamento");
    combo->addItems({"DINHEIRO", "CARTÃO", "PIX"});
    arranjo->addWidget(combo);
    auto* data = new QDateEdit(tela);
    data->setObjectName("dtpInicio");
    arranjo->addWidget(data);

    auto* modelo = new QStandardItemModel(3, 2, tela);
    for (int i = 0; i < 3; ++i) modelo->setItem(i, 1, new QStandardItem(QStringLiteral("linha %1").arg(i)));
    auto* grade = new QTableView(tela);
    grade->setObjectName("DBGridDados");
    grade->setModel(modelo);
    grade->setColumnHidden(0, true);
    grade->setCurrentIndex(modelo->index(1, 1));
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [](const QModelIndex& atual) { g_registro << QStringLiteral("linha:%1").arg(atual.row()); });
    arranjo->addWidget(grade);

    auto* arvore = new QTreeWidget(tela);
    arvore->setObjectName("TreeAlteracoes");
    arranjo->addWidget(arvore);
    return tela;
}

class Teclado : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_registro.clear();
        janela = std::make_unique<QWidget>();
        janela->setObjectName("JanelaTeste");
        auto* arranjo = new QVBoxLayout(janela.get());
        tela = NovaTelaCompleta(janela.get());
        arranjo->addWidget(tela);
        auto h = std::make_unique<THostFalso>();
        host = h.get();
        host->Frame = tela;
        teclado = new TQuorTeclado(janela.get(), std::move(h));
        janela->show();
        Controle("EditNeutro")->setFocus();
    }
    void TearDown() override
    {
        janela.reset();
        g_registro.clear();
    }

    QWidget* Controle(const char* nome) { return tela->findChild<QWidget*>(nome); }
    void HabilitaBotoes(bool habilitados)
    {
        for (TBotao* b : tela->findChildren<TBotao*>()) b->setEnabled(habilitados);
    }
    // Executa a tecla na tela e devolve o registro.
    QString Executa(int numero, TTecla tecla)
    {
        g_registro.clear();
        host->Tela = numero;
        Controle("EditNeutro")->setFocus();
        teclado->Executa(tecla);
        return g_registro.join(" ");
    }

    std::unique_ptr<QWidget> janela;
    TTelaTeclado* tela = nullptr;
    THostFalso* host = nullptr;
    TQuorTeclado* teclado = nullptr;
};

// --- a tabela esperada, linha a linha --------------------------------------------
//
// Célula: "btnX" clica; "btnX?" clica só habilitado; "Metodo(arg)" chama;
// "foco X"; "alterna X"; as operações da janela pelo nome; "" nada.

struct TLinhaEsperada {
    QList<int> Telas;
    QStringList Celulas;
};

const QList<TLinhaEsperada> EscEnter = {
    {{0}, {"MostraInicio", "menu:MenuLogin"}},
    {{1}, {"MostraInicio", ""}},
    {{2}, {"AtualizaLogin(0)", "btnCaixa"}},
    {{3, 5, 7, 9, 10, 12, 13, 14, 17, 18, 20, 21, 22, 24, 25, 26, 27, 31, 32, 35, 39, 40, 41, 42, 54},
     {"btnFechar", ""}},
    {{15}, {"btnFechar", "btnEditar?"}},
    {{28}, {"btnFechar", "DetalhaSelecionada()"}},
    {{4, 6, 11}, {"MostraInicio", "btnEditar?"}},
    {{8}, {"MostraInicio", "btnBuscar"}},
    {{16}, {"MostraInicio", "AdicionaItemPorCodigo(123)"}},
    {{19}, {"btnFechar", "btnFiltrar"}},
    {{23}, {"btnFechar", "btnFiltrar"}},
    {{29, 30}, {"btnFecha", ""}},
    {{33, 34, 38, 43, 44, 45, 46}, {"btnFecha", ""}},
    {{36}, {"btnFecha", "btnItens"}},
    {{37}, {"btnFecha", "btnVincular?"}},
    {{47}, {"btnFechar", "MarcaLinha()"}},
    {{48}, {"btnFechar", "AbreMesaDigitada()"}},
    {{49}, {"btnFechar", "AdicionaItemPorCodigo(123)"}},
    {{50, 51}, {"btnFechar", "btnAbrir"}},
    {{52}, {"btnFechar", "AdicionaItemPorCodigo(123)"}},
    {{53}, {"btnFechar", "btnImprimir"}},
};

const QList<TLinhaEsperada> F1F6 = {
    {{2}, {"btnProdutos", "btnClientes", "btnVendas", "btnDespesas", "btnBalanco", "btnContasPagar"}},
    {{3}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "btnPermissoes"}},
    {{4, 6, 8}, {"btnNovo", "btnEditar", "", "", "btnExcluir", "btnImprimir"}},
    {{5, 7, 9, 12}, {"", "", "btnSalvar", "", "", ""}},
    {{10, 14, 15, 17, 18}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", ""}},
    {{11}, {"btnNovo", "btnEditar", "", "", "", ""}},
    {{16}, {"btnDesconto", "btnAcrescimo", "btnExcluirItem", "btnLimparVenda", "btnDespesas", "btnSangria"}},
    {{19}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "foco dtpInicio", "ProximoTipoVenda()", "btnImprimir"}},
    {{20},
     {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "btnEditaDadosCliente", "btnRegistrarPagamento",
      "btnExcluirPagamento"}},
    {{21}, {"btnAddItem", "btnRemoverItem", "btnDesconto", "btnAcrescimo", "", ""}},
    {{22}, {"btnRecalcular", "btnExcluirParcela", "btnCriarParcelas", "btnGerarCarne", "", ""}},
    {{24}, {"", "btnExcluirPagamento", "", "", "", ""}},
    {{28}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "btnImprimir"}},
    {{29, 30}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "", "", ""}},
    {{31, 32}, {"TeclaFuncao(1)", "TeclaFuncao(2)", "TeclaFuncao(3)", "TeclaFuncao(4)", "TeclaFuncao(5)", ""}},
    {{33, 34, 46}, {"btnImprimir", "btnExportar", "", "", "", ""}},
    {{35}, {"btnAlternar", "", "", "", "", ""}},
    {{36}, {"btnImportar", "btnItens", "btnDanfe", "btnFiltrar", "btnExcluir", ""}},
    {{37}, {"TeclaFuncao(1)", "TeclaFuncao(2)", "TeclaFuncao(3)", "TeclaFuncao(4)", "TeclaFuncao(5)", "TeclaFuncao(6)"}},
    {{43}, {"", "btnBuscaProduto", "", "", "btnExcluir", "btnImprimir"}},
    {{47}, {"btnBuscar", "btnCiencia", "btnImportar", "btnDanfe", "btnConfirmar", "btnRejeitar"}},
    {{49}, {"", "", "btnExcluir", "", "", ""}},
    {{50, 51}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "btnFiltrar", "btnCancelar", "btnImprimir"}},
    {{52}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "", "btnExcluir", ""}},
};

const QList<TLinhaEsperada> F7CtrlEnter = {
    {{2}, {"btnNFC", "btnNFE", "btnMDF", "btnCTE", "btnCTEOS", "", ""}},
    {{4}, {"foco LabeledEditBusca", "", "btnAniversariantes", "btnClonarFornecedor", "", "", ""}},
    {{6}, {"foco LabeledEditBusca", "", "", "", "", "", ""}},
    {{8}, {"foco EditBusca", "", "", "btnClonar", "", "btnBuscar", ""}},
    {{16}, {"btnReimprimir", "btnOcultarBotoes", "btnVendas", "btnNF", "btnMovimento", "btnFecharCaixa", ""}},
    {{19}, {"foco ComboBoxFormaPagamento", "alterna:CheckBoxAtivos=1", "ProximaSituacao()", "", "", "", ""}},
    {{20},
     {"btnLimparParcelas", "alterna:CheckBoxGerarCarne=1", "DefineEmitir(0)", "DefineEmitir(1)", "DefineEmitir(2)",
      "DefineEmitir(3)", "btnFecharVenda"}},
    {{22}, {"", "", "", "", "", "", "btnReceberParcelasSelecionadas"}},
    {{24}, {"", "", "", "", "", "", "btnAdicionarPagamento"}},
    {{31, 32}, {"", "", "", "TeclaFuncao(10)", "", "", "btnSalvar"}},
    {{37}, {"TeclaFuncao(7)", "TeclaFuncao(8)", "TeclaFuncao(9)", "TeclaFuncao(10)", "", "", ""}},
    {{43}, {"", "", "", "", "", "btnExcluirTodas", "btnAdd"}},
    {{47}, {"btnChave", "btnExcluir", "btnBaixarXML", "btnExportarSelecionada", "", "", ""}},
    {{49, 52}, {"btnImprimir", "", "", "", "", "", ""}},
};

const QList<int> TelasComGrade = {3,  4,  6,  8,  10, 11, 14, 15, 16, 17, 18, 19, 21, 22, 23,
                                  24, 28, 29, 30, 33, 34, 35, 39, 41, 44, 46, 49, 50, 51, 52};

// Esperado de cada (tela, tecla), com os botões habilitados ou não.
using TEsperado = std::map<std::pair<int, int>, QString>;

TEsperado MontaEsperado(bool habilitados)
{
    TEsperado e;
    auto poe = [&](const QList<TLinhaEsperada>& linhas, const QList<TTecla>& teclas) {
        for (const TLinhaEsperada& l : linhas) {
            for (int i = 0; i < teclas.size(); ++i) {
                QString c = l.Celulas.at(i);
                if (c.endsWith('?')) {
                    c.chop(1);
                    if (!habilitados) c.clear();
                }
                if (c.startsWith("btn")) c = "clica:" + c;
                for (int t : l.Telas) e[{t, int(teclas.at(i))}] = c;
            }
        }
    };
    poe(EscEnter, {TTecla::Esc, TTecla::Enter});
    poe(F1F6, {TTecla::F1, TTecla::F2, TTecla::F3, TTecla::F4, TTecla::F5, TTecla::F6});
    poe(F7CtrlEnter, {TTecla::F7, TTecla::F8, TTecla::F9, TTecla::F10, TTecla::F11, TTecla::F12, TTecla::CtrlEnter});
    for (int t : TelasComGrade) {
        e[{t, int(TTecla::Cima)}] = "linha:0";
        e[{t, int(TTecla::Baixo)}] = "linha:2";
    }
    e[{54, int(TTecla::Cima)}] = "SelecionaAnterior()";
    e[{54, int(TTecla::Baixo)}] = "SelecionaProximo()";
    return e;
}

const QList<TTecla> TodasTeclas = {TTecla::Esc, TTecla::Cima, TTecla::Baixo, TTecla::Enter, TTecla::F1,
                                   TTecla::F2,  TTecla::F3,   TTecla::F4,    TTecla::F5,    TTecla::F6,
                                   TTecla::F7,  TTecla::F8,   TTecla::F9,    TTecla::F10,   TTecla::F11,
                                   TTecla::F12, TTecla::CtrlEnter};

} // namespace

// Cada tela de 0 a 54 e cada tecla, com os botões habilitados e depois
// desabilitados: a tecla roteada a um botão o clica mesmo desabilitado, menos
// onde a tabela diz "se habilitado".
TEST_F(Teclado, TabelaTelaTeclaAlvo)
{
    for (bool habilitados : {true, false}) {
        HabilitaBotoes(habilitados);
        const TEsperado esperado = MontaEsperado(habilitados);
        for (int numero = 0; numero <= 55; ++numero) {
            for (TTecla tecla : TodasTeclas) {
                // A tela de produtos começa com a busca por fazer.
                tela->setProperty("BuscaFeita", QVariant());
                // Grade na linha do meio, marcas desligadas, foco fora da grade.
                auto* grade = static_cast<QTableView*>(Controle("DBGridDados"));
                grade->setCurrentIndex(grade->model()->index(1, 1));
                static_cast<QCheckBox*>(Controle("CheckBoxAtivos"))->setChecked(false);
                static_cast<QCheckBox*>(Controle("CheckBoxGerarCarne"))->setChecked(false);

                QString obtido = Executa(numero, tecla);
                const QString foco = janela->focusWidget() ? janela->focusWidget()->objectName() : QString();
                if (foco != "EditNeutro") obtido = (obtido + " foco " + foco).trimmed();
                const auto it = esperado.find({numero, int(tecla)});
                const QString quer = it == esperado.end() ? QString() : it->second;
                EXPECT_EQ(obtido, quer) << "tela " << numero << " tecla " << NomeTecla(tecla).toStdString()
                                        << (habilitados ? " (habilitados)" : " (desabilitados)");
            }
        }
    }
}

// A tabela escrita nas descrições das rotas: condições inclusas.
TEST_F(Teclado, RotasCondicionaisDescritas)
{
    auto descreve = [](int numero, TTecla tecla) {
        QStringList partes;
        for (const TPassoTecla& p : RotaTecla(static_cast<TTelaId>(numero), tecla)) {
            QString s = p.Rota.Descricao();
            if (p.Condicao == TCondicaoTecla::ComFoco) s = p.Controle + " com foco: " + s;
            if (p.Condicao == TCondicaoTecla::BandeiraFalsa) s = p.Controle + " falsa: " + s;
            partes << s;
        }
        return partes.join("; senão: ");
    };
    EXPECT_EQ(descreve(8, TTecla::Enter), "BuscaFeita falsa: btnBuscar; senão: btnEditar se habilitado");
    EXPECT_EQ(descreve(19, TTecla::Enter), "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: btnFiltrar");
    EXPECT_EQ(descreve(29, TTecla::Enter), "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: —");
    EXPECT_EQ(descreve(30, TTecla::Enter), descreve(29, TTecla::Enter));
    EXPECT_EQ(descreve(36, TTecla::Enter), "EditBusca com foco: btnFiltrar; senão: btnItens");
    EXPECT_EQ(descreve(47, TTecla::Enter), "EditBusca com foco: btnFiltrar; senão: MarcaLinha()");
    EXPECT_EQ(descreve(52, TTecla::Enter),
              "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: AdicionaItemPorCodigo(EditCod.Text)");
    EXPECT_EQ(descreve(4, TTecla::Cima), "DBGridDados com foco: deixa; senão: anterior DBGridDados");
    EXPECT_EQ(descreve(54, TTecla::Baixo), "TreeAlteracoes com foco: deixa; senão: SelecionaProximo()");
    EXPECT_EQ(descreve(13, TTecla::Cima), "");
    EXPECT_EQ(descreve(99, TTecla::Esc), "");
}

// Enter nas telas com condição de foco: com o foco na caixa, a outra rota.
TEST_F(Teclado, EnterConformeOFoco)
{
    struct Caso {
        int Tela;
        const char* Foco;
        const char* Esperado;
    };
    const Caso casos[] = {
        {19, "EditIDCliente", "CarregaClientePorID(77)"}, {19, "EditNeutro", "clica:btnFiltrar"},
        {29, "EditIDCliente", "CarregaClientePorID(77)"}, {30, "EditNeutro", ""},
        {36, "EditBusca", "clica:btnFiltrar"},            {36, "EditNeutro", "clica:btnItens"},
        {47, "EditBusca", "clica:btnFiltrar"},            {47, "EditNeutro", "MarcaLinha()"},
        {50, "EditIDCliente", "CarregaClientePorID(77)"}, {51, "EditNeutro", "clica:btnAbrir"},
        {52, "EditIDCliente", "CarregaClientePorID(77)"}, {52, "EditNeutro", "AdicionaItemPorCodigo(123)"},
    };
    for (const Caso& c : casos) {
        g_registro.clear();
        host->Tela = c.Tela;
        Controle(c.Foco)->setFocus();
        EXPECT_TRUE(teclado->ActionEnterExecute());
        EXPECT_EQ(g_registro.join(" "), c.Esperado) << "tela " << c.Tela << " foco " << c.Foco;
    }
}

// Produtos: o primeiro Enter busca, os seguintes editam (se habilitado); a
// bandeira é da tela e recomeça numa tela nova.
TEST_F(Teclado, ProdutosBuscaFeita)
{
    host->Tela = 8;
    teclado->ActionEnterExecute();
    EXPECT_TRUE(tela->property("BuscaFeita").toBool());
    teclado->ActionEnterExecute();
    Controle("btnEditar")->setEnabled(false);
    teclado->ActionEnterExecute();
    Controle("btnEditar")->setEnabled(true);
    teclado->ActionEnterExecute();
    EXPECT_EQ(g_registro, QStringList({"clica:btnBuscar", "clica:btnEditar", "clica:btnEditar"}));

    // Outra tela de produtos: busca de novo.
    auto* nova = NovaTelaCompleta(janela.get());
    host->Frame = nova;
    g_registro.clear();
    teclado->ActionEnterExecute();
    EXPECT_EQ(g_registro, QStringList({"clica:btnBuscar"}));
}

// Enter da ação desligada: não roteia.
TEST_F(Teclado, EnterDesligadoNaoRoteia)
{
    host->Enter = false;
    host->Tela = 4;
    EXPECT_FALSE(teclado->ActionEnterExecute());
    host->Tela = 0;
    EXPECT_FALSE(teclado->ActionEnterExecute());
    EXPECT_TRUE(g_registro.isEmpty());
}

// Esc sem ninguém logado: sai na tela vazia, volta à tela vazia do login;
// nas configurações passa pelo botão de fechar (que pergunta pelo que não
// foi salvo); nada nas outras (as novidades abrem antes do login).
TEST_F(Teclado, EscSemLogin)
{
    host->EstaLogado = false;
    const std::pair<int, const char*> casos[] = {
        {0, "Fecha"}, {1, "AtualizaLogin(0)"}, {13, "clica:btnFechar"}, {54, ""}, {2, ""}, {4, ""},
    };
    for (const auto& [numero, esperado] : casos) {
        g_registro.clear();
        host->Tela = numero;
        EXPECT_TRUE(teclado->ActionEscExecute());
        EXPECT_EQ(g_registro.join(" "), esperado) << "tela " << numero;
    }
}

// Setas: com a grade em foco a tecla fica com a grade; no combo ativo a
// seleção anda uma entrada, para nas pontas e chama o tratador de mudança.
TEST_F(Teclado, SetasGradeECombo)
{
    host->Tela = 4;
    auto* grade = static_cast<QTableView*>(Controle("DBGridDados"));
    grade->setFocus();
    EXPECT_FALSE(teclado->ActionCimaExecute());
    EXPECT_TRUE(g_registro.isEmpty());

    // Fora da grade: para no primeiro e no último registro.
    Controle("EditNeutro")->setFocus();
    teclado->ActionCimaExecute();
    teclado->ActionCimaExecute();
    EXPECT_EQ(grade->currentIndex().row(), 0);
    for (int i = 0; i < 4; ++i) teclado->ActionBaixoExecute();
    EXPECT_EQ(grade->currentIndex().row(), 2);
    EXPECT_EQ(grade->currentIndex().column(), 1);

    auto* combo = static_cast<QComboBox*>(Controle("ComboBoxFormaPagamento"));
    int mudancas = 0;
    QObject::connect(combo, &QComboBox::currentIndexChanged, [&] { ++mudancas; });
    combo->setCurrentIndex(0);
    mudancas = 0;
    combo->setFocus();
    g_registro.clear();
    EXPECT_TRUE(teclado->ActionCimaExecute());
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(mudancas, 0);
    EXPECT_TRUE(teclado->ActionBaixoExecute());
    EXPECT_TRUE(teclado->ActionBaixoExecute());
    EXPECT_TRUE(teclado->ActionBaixoExecute());
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(mudancas, 2);
    // O combo ativo não move a grade.
    EXPECT_TRUE(g_registro.isEmpty());
}

// Ctrl+Enter: no memo editável troca a seleção por uma quebra de linha; no
// memo somente leitura roteia como em qualquer lugar.
TEST_F(Teclado, CtrlEnterNoMemo)
{
    auto* memo = new QPlainTextEdit("um dois", tela);
    memo->setObjectName("MemoObs");
    tela->layout()->addWidget(memo);
    memo->show();
    host->Tela = 20;
    QApplication::setActiveWindow(janela.get());
    memo->setFocus();
    QTextCursor c = memo->textCursor();
    c.setPosition(2);
    c.setPosition(3, QTextCursor::KeepAnchor); // o espaço entre as palavras
    memo->setTextCursor(c);
    ASSERT_EQ(QApplication::focusWidget(), memo);
    EXPECT_TRUE(teclado->ActionCtrlEnterExecute());
    EXPECT_EQ(memo->toPlainText(), "um\ndois");
    EXPECT_TRUE(g_registro.isEmpty());

    memo->setReadOnly(true);
    EXPECT_TRUE(teclado->ActionCtrlEnterExecute());
    EXPECT_EQ(memo->toPlainText(), "um\ndois");
    EXPECT_EQ(g_registro, QStringList({"clica:btnFecharVenda"}));
}

// Caracteres digitados: tabela de telas e caracteres.
TEST_F(Teclado, CaracteresDigitados)
{
    struct Caso {
        int Tela;
        QChar Caractere;
        const char* Foco;
        const char* Esperado; // "" com o caractere deixado em paz
    };
    const Caso casos[] = {
        // Caixa: M abre as mesas voltando ao caixa, antes de tudo.
        {16, 'm', "EditNeutro", "TelaVoltar(16) AbreTela(48)"},
        {16, 'M', "EditCod", "TelaVoltar(16) AbreTela(48)"},
        {16, '5', "EditNeutro", "DigitaCodigo(5)"},
        {16, ',', "btnCalc", "DigitaCodigo(,)"},
        {16, '5', "EditCod", ""},
        {16, '*', "EditNeutro", "DefineQuantidade(123)"},
        {16, ' ', "EditNeutro", "clica:btnFecharVenda"},
        {16, 'v', "EditNeutro", "clica:btnVendedor"},
        {16, 'd', "EditNeutro", "clica:btnDescr"},
        {16, 'Q', "EditNeutro", "clica:btnQtdItem"},
        {16, 'u', "EditNeutro", "clica:btnValorUn"},
        {16, 'b', "EditNeutro", "clica:btnBalanca"},
        {16, 'g', "EditNeutro", "clica:btnGaveta"},
        {16, 't', "EditNeutro", "clica:btnTroco"},
        {16, 'c', "EditNeutro", "clica:btnCalc"},
        {16, 'p', "EditNeutro", "AbrePizza()"},
        {16, 'x', "EditNeutro", ""},
        // Vendas: as letras agem com o foco em qualquer lugar.
        {19, 'i', "EditIDCliente", "clica:btnItensVenda"},
        {19, 'P', "EditNeutro", "clica:btnParcelas"},
        {19, 'a', "EditNeutro", "clica:btnPagamentos"},
        {19, 'e', "EditNeutro", "clica:btnExcluirVenda"},
        {19, 'g', "EditNeutro", "clica:btnGerarNFC"},
        {19, 'r', "EditNeutro", "clica:btnGerarNFE"},
        {19, 'c', "EditNeutro", "clica:btnCalc"},
        {19, '5', "EditNeutro", ""},
        {21, 'c', "EditNeutro", "clica:btnCalc"},
        {21, 'i', "EditNeutro", ""},
        {22, 'c', "EditNeutro", "clica:btnCalc"},
        {22, 'c', "EditIdentificacaoPagamento", ""},
        {24, 'C', "EditNeutro", "clica:btnCalc"},
        {24, 'c', "EditIdentificacaoPagamento", ""},
        {25, 'c', "EditNeutro", "clica:btnCalc"},
        {25, 'c', "ComboBoxFormaPagamento", ""},
        {26, 'c', "EditNeutro", ""},
        {29, 'c', "EditNeutro", "clica:btnCalc"},
        {30, 'c', "EditIDCliente", ""},
        // Mesa: o código digitado, a quantidade e as letras.
        {49, '*', "EditNeutro", "DefineQuantidade(123)"},
        {49, '7', "EditNeutro", "DigitaCodigo(7)"},
        {49, '7', "EditCod", ""},
        {49, 'd', "EditNeutro", "clica:btnDescr"},
        {49, 'f', "EditNeutro", "clica:btnFaturar"},
        {49, 'p', "EditNeutro", "AbrePizza()"},
        {49, 'q', "EditNeutro", "clica:btnQtd"},
        {49, 's', "EditNeutro", "clica:btnSelecionarTodos"},
        {49, 'u', "EditNeutro", "clica:btnValorUnitario"},
        {49, 'c', "EditNeutro", ""},
        {50, 'c', "EditNeutro", "clica:btnCalc"},
        {51, 'n', "EditNeutro", "clica:btnNovo"},
        {50, 's', "EditNeutro", "ProximaSituacao()"},
        {51, 'n', "EditIDCliente", ""},
        // Pedido: com o código do cliente em foco as letras não fazem nada.
        {52, 'c', "EditIDCliente", ""},
        {52, '1', "EditIDCliente", ""},
        {52, '*', "EditNeutro", "DefineQuantidade(123)"},
        {52, '1', "EditNeutro", "DigitaCodigo(1)"},
        {52, '1', "EditCod", ""},
        {52, 'c', "EditNeutro", "clica:btnCalc"},
        {52, 'd', "EditNeutro", "clica:btnDescr"},
        {52, 'f', "EditNeutro", "clica:btnFaturar"},
        {52, 'q', "EditNeutro", "clica:btnQtd"},
        {52, 's', "EditNeutro", "clica:btnSelecionarTodos"},
        {52, 'u', "EditNeutro", "clica:btnValorUnitario"},
        {52, 'p', "EditNeutro", ""},
        // Telas sem caracteres.
        {4, 'n', "EditNeutro", ""},
        {0, 'm', "EditNeutro", ""},
    };
    for (const Caso& c : casos) {
        g_registro.clear();
        host->Tela = c.Tela;
        Controle(c.Foco)->setFocus();
        QChar tecla = c.Caractere;
        teclado->FormKeyPress(tecla);
        EXPECT_EQ(g_registro.join(" "), c.Esperado) << "tela " << c.Tela << " '" << QString(c.Caractere).toStdString()
                                                    << "' foco " << c.Foco;
        // Consumido exatamente quando agiu.
        EXPECT_EQ(tecla.isNull(), QString(c.Esperado) != "") << "tela " << c.Tela;
    }

    // Caixa com o código desabilitado: só o M.
    Controle("EditCod")->setEnabled(false);
    host->Tela = 16;
    Controle("EditNeutro")->setFocus();
    for (QChar ch : {QChar('5'), QChar('v'), QChar(' ')}) {
        g_registro.clear();
        QChar tecla = ch;
        teclado->FormKeyPress(tecla);
        EXPECT_TRUE(g_registro.isEmpty());
        EXPECT_FALSE(tecla.isNull());
    }
    QChar m('m');
    teclado->FormKeyPress(m);
    EXPECT_EQ(g_registro, QStringList({"TelaVoltar(16)", "AbreTela(48)"}));
    EXPECT_EQ(host->Voltar, 16);
}

// Alvos que a tela não tem são pulados; um botão sem componente alcança o
// tratador da tela pelo nome.
TEST_F(Teclado, AlvoAusenteEPorNome)
{
    auto* vazia = new TTelaTeclado(janela.get());
    host->Frame = vazia;
    for (int numero = 0; numero <= 54; ++numero) {
        host->Tela = numero;
        for (TTecla tecla : TodasTeclas) teclado->Executa(tecla);
        QChar c('5');
        teclado->FormKeyPress(c);
    }
    // Só as operações da janela e os métodos que a tela vazia tem.
    for (const QString& r : g_registro) {
        EXPECT_FALSE(r.startsWith("clica:")) << r.toStdString();
    }
    host->Frame = nullptr;
    host->Tela = 4;
    EXPECT_TRUE(teclado->ActionFExecute(1));

    TPassoTecla passo;
    passo.Rota.Acao = TAcaoTecla::Clica;
    passo.Rota.Alvo = "btnSoMetodo";
    host->Frame = vazia;
    g_registro.clear();
    teclado->ExecutaRota({passo});
    EXPECT_EQ(g_registro, QStringList({"btnSoMetodoClick()"}));
}

// --- teclas de verdade pelo filtro da janela --------------------------------------

// F2 num TBotao desabilitado roda o tratador; Enter "se habilitado" não; um
// QPushButton desabilitado também tem o tratador chamado (click() do Qt não
// faria nada).
TEST_F(Teclado, TeclasPeloFiltroChegamADesabilitados)
{
    host->Tela = 4;
    auto* botao = new QPushButton("Editar", tela);
    botao->setObjectName("btnClonarFornecedor");
    delete tela->findChild<TBotao*>("btnClonarFornecedor");
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    botao->setEnabled(false);
    HabilitaBotoes(false);

    auto* edit = static_cast<QLineEdit*>(Controle("EditNeutro"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(g_registro, QStringList({"clica:btnEditar"}));
    QTest::keyClick(edit, Qt::Key_F10);
    EXPECT_EQ(cliques, 1);
    g_registro.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(g_registro.isEmpty());
    HabilitaBotoes(true);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(g_registro, QStringList({"clica:btnEditar"}));
    // Esc na lista de clientes: a tela inicial.
    g_registro.clear();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(g_registro, QStringList({"MostraInicio"}));
    // Tecla sem rota segue para o controle.
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->text(), "ab");
}

// Letras roteadas nunca chegam à caixa com foco; as outras chegam.
TEST_F(Teclado, CaracteresPeloFiltro)
{
    host->Tela = 19;
    auto* cliente = static_cast<QLineEdit*>(Controle("EditIDCliente"));
    cliente->clear();
    cliente->setFocus();
    QTest::keyClicks(cliente, "i9");
    EXPECT_EQ(cliente->text(), "9");
    EXPECT_EQ(g_registro, QStringList({"clica:btnItensVenda"}));

    // Caixa: "5" com o foco num botão vai ao código.
    host->Tela = 16;
    g_registro.clear();
    auto* botao = static_cast<TBotao*>(Controle("btnCalc"));
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_5);
    EXPECT_EQ(g_registro, QStringList({"DigitaCodigo(5)"}));
    g_registro.clear();
    QTest::keyClick(botao, Qt::Key_M, Qt::ShiftModifier);
    EXPECT_EQ(g_registro, QStringList({"TelaVoltar(16)", "AbreTela(48)"}));
}

// Enter e Espaço num botão com o foco (alcançado pelo Tab) apertam o botão,
// não a ação da tela nem o atalho do caractere; no campo, seguem da tela. Na
// caixa de marcar o Enter segue da tela (o Espaço a marca). Um botão tirado
// da volta do Enter fica fora dela.
TEST_F(Teclado, EnterEEspacoNoBotaoComFoco)
{
    host->Enter = true;
    host->Tela = 16; // caixa: Enter lança o código, Espaço fecha a venda
    auto* botao = static_cast<TBotao*>(Controle("btnGaveta"));
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        g_registro.clear();
        botao->setFocus(Qt::TabFocusReason);
        QTest::keyClick(botao, k);
        EXPECT_EQ(g_registro, QStringList({"clica:btnGaveta"})) << k;
    }
    auto* cod = Controle("EditCod");
    g_registro.clear();
    cod->setFocus();
    QTest::keyClick(cod, Qt::Key_Return);
    QTest::keyClick(cod, Qt::Key_Space);
    EXPECT_EQ(g_registro, QStringList({"AdicionaItemPorCodigo(123)", "clica:btnFecharVenda"}));
    auto* marca = static_cast<QCheckBox*>(Controle("CheckBoxAtivos"));
    marca->setChecked(false);
    g_registro.clear();
    marca->setFocus();
    QTest::keyClick(marca, Qt::Key_Return);
    EXPECT_EQ(g_registro, QStringList({"AdicionaItemPorCodigo(123)"}));

    // Enter como Tab: o controle fora da volta do Enter é pulado.
    host->Enter = false;
    host->Tela = 3;
    QWidget* fora = Controle("EditIDCliente");
    fora->setProperty(ForaDaVoltaDoEnter, true);
    Controle("EditNeutro")->setFocus();
    QTest::keyClick(Controle("EditNeutro"), Qt::Key_Return);
    EXPECT_EQ(janela->focusWidget(), Controle("EditCod"));
    fora->setProperty(ForaDaVoltaDoEnter, QVariant());
}

// Enter como Tab: com a ação Enter desligada o Enter passa ao próximo
// controle; num botão ele clica o botão.
TEST_F(Teclado, EnterComoTab)
{
    host->Enter = false;
    host->Tela = 3;
    auto* a = static_cast<QLineEdit*>(Controle("EditNeutro"));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(janela->focusWidget(), Controle("EditIDCliente"));
    QTest::keyClick(Controle("EditIDCliente"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(janela->focusWidget(), Controle("EditCod"));
    EXPECT_TRUE(g_registro.isEmpty());

    auto* botao = static_cast<TBotao*>(Controle("btnNovo"));
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Return);
    EXPECT_EQ(g_registro, QStringList({"clica:btnNovo"}));
    EXPECT_EQ(janela->focusWidget(), botao);

    // Com a ação ligada o Enter é da rota.
    host->Enter = true;
    host->Tela = 4;
    g_registro.clear();
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(g_registro, QStringList({"clica:btnEditar"}));
    EXPECT_EQ(janela->focusWidget(), a);
}

// Uma exceção do tratador vai ao tratador de erros dos eventos.
TEST_F(Teclado, ExcecaoDoTratador)
{
    QStringList erros;
    DefineTratadorExcecaoEvento([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            erros << QString::fromUtf8(x.what());
        }
    });
    static_cast<TBotao*>(Controle("btnNovo"))->OnClick = [] { throw std::runtime_error("falhou"); };
    host->Tela = 3;
    QTest::keyClick(Controle("EditNeutro"), Qt::Key_F1);
    DefineTratadorExcecaoEvento(nullptr);
    EXPECT_EQ(erros, QStringList({"falhou"}));
}

// --- na janela principal ------------------------------------------------------------

namespace {

// Tela de usuários falsa: o Cancelar desabilitado leva à tela inicial, como o
// tratador da tela faz.
class TUsuarioFalso : public TPadraoView {
public:
    explicit TUsuarioFalso(QWidget* dono) : TPadraoView(dono)
    {
        btnCancelar = new TBotao(this);
        btnCancelar->setObjectName("btnCancelar");
        btnCancelar->OnClick = [this] {
            if (!btnCancelar->isEnabled() && PrincipalView) PrincipalView->MostraInicio();
        };
        btnCancelar->setEnabled(false);
    }
    void Iniciar() override {}
    TBotao* btnCancelar = nullptr;
};

// A lista de clientes de verdade, com três linhas no lugar da consulta ao banco.
class TClienteViewTeste : public TClienteView {
public:
    using TClienteView::TClienteView;

protected:
    void Consulta() override
    {
        BufDados->clear();
        BufDados->setHorizontalHeaderLabels({"ID", "RAZAO"});
        for (int id = 1; id <= 3; ++id) {
            BufDados->appendRow({new QStandardItem(QString::number(id)), new QStandardItem(QStringLiteral("CLIENTE %1").arg(id))});
        }
    }
};

} // namespace

class TecladoPrincipal : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->setEnabled(true);
        janela->show();
    }
    void TearDown() override
    {
        DefineFabricaTela(TTelaId::Usuarios, {});
        DefineFabricaTela(TTelaId::Clientes, {});
        janela.reset();
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }
    static void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void Abre(TTelaId numero)
    {
        janela->AbreTela(numero);
        Processa();
        ASSERT_EQ(janela->TelaAtual, numero);
    }
    std::unique_ptr<TPrincipalView> janela;
};

// F4 com o Cancelar desabilitado na tela de usuários: o tratador roda e leva
// à tela inicial; Esc na inicial sai do login; "m" no caixa abre as mesas com
// TelaVoltar 16.
TEST_F(TecladoPrincipal, TeclasNaJanelaPrincipal)
{
    ASSERT_NE(janela->findChild<TQuorTeclado*>(), nullptr);
    DefineFabricaTela(TTelaId::Usuarios, [](QWidget* dono) { return new TUsuarioFalso(dono); });
    janela->Logado = true;
    Abre(TTelaId::Usuarios);
    QTest::keyClick(janela.get(), Qt::Key_F4);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);

    Abre(TTelaId::Caixa);
    janela->TelaVoltar = TTelaId::Inicio;
    QTest::keyClick(janela.get(), Qt::Key_M);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Mesas);
    EXPECT_EQ(janela->TelaVoltar, TTelaId::Caixa);

    Abre(TTelaId::Inicio);
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    EXPECT_FALSE(janela->Logado);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma);
}

// Sem login: Esc na tela vazia pergunta se sai; Enter na tela vazia clica o
// item de login do menu (desabilitado: nada).
TEST_F(TecladoPrincipal, TelaVaziaSemLogin)
{
    dialogos.RespondeConfirma(false);
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Dialogos().at(0).Texto, "Deseja realmente sair do Sistema?");

    int logins = 0;
    QObject::connect(janela->MenuLogin, &QAction::triggered, [&] { ++logins; });
    janela->ActionEnter->setEnabled(true);
    janela->MenuLogin->setEnabled(false);
    QTest::keyClick(janela.get(), Qt::Key_Return);
    EXPECT_EQ(logins, 0);
    janela->MenuLogin->setEnabled(true);
    QTest::keyClick(janela.get(), Qt::Key_Return);
    EXPECT_EQ(logins, 1);
}

// Na lista de clientes: F7 leva à busca, as setas andam pela lista com o
// foco na busca, Enter edita (o cliente 1 é recusado pelo próprio tratador) e
// Esc volta à tela inicial.
TEST_F(TecladoPrincipal, ListaDeClientes)
{
    DefineFabricaTela(TTelaId::Clientes, [](QWidget* dono) { return new TClienteViewTeste(dono); });
    janela->Logado = true;
    Abre(TTelaId::Clientes);
    auto* lista = static_cast<TClienteView*>(janela->FrameAtual.data());
    ASSERT_EQ(lista->IDAtual(), 1);
    QTest::keyClick(janela.get(), Qt::Key_F7);
    ASSERT_EQ(janela->focusWidget(), lista->LabeledEditBusca);
    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Down);
    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Down);
    EXPECT_EQ(lista->IDAtual(), 3);
    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Up);
    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Up);
    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Up);
    EXPECT_EQ(lista->IDAtual(), 1);
    // A busca não recebeu nada.
    EXPECT_EQ(lista->LabeledEditBusca->text(), "");

    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Return);
    EXPECT_EQ(dialogos.Mensagens(), QStringList({"O cliente \"CONSUMIDOR SEM CADASTRO\" não pode ser editado!"}));

    QTest::keyClick(lista->LabeledEditBusca, Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

#include "TecladoTest.moc"
