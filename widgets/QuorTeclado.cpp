/*
 * Turns key presses in one window into actions on its current screen. An application-wide event
 * filter picks out that window's key events, and TrataTecla tries in order the focused button, the
 * action keys, typed characters and the Enter that moves to the next field. What a key does comes
 * from tables of short text cells, parsed once into maps held for the life of the program.
 * ExecutaRota takes the first step whose condition holds, and ExecutaAcao carries it out on the
 * screen's frame or on the host. In the key handlers true means the key was used, and false lets
 * it go on to the control.
 */
#include "widgets/QuorTeclado.h"

#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QVariant>

#include <exception>
#include <map>

namespace {

// --- leitura das células das tabelas ---------------------------------------------
//
// As células são escritas como nas tabelas de rotas:
//   "btnNovo"                       clica o botão
//   "btnEditar se habilitado"       clica só enquanto habilitado
//   "foco EditBusca"                foco no controle
//   "alterna CheckBoxAtivos"        inverte a marca
//   "TeclaFuncao(3)"                método com inteiro
//   "AdicionaItemPorCodigo(EditCod.Text)"  método com o texto da caixa
//   "DigitaCodigo(caractere)"       método com o caractere digitado
//   "AbreMesaDigitada()"            método sem argumento
//   "anterior DBGridDados", "proximo DBGridDados"  registro da grade
//   "MostraInicio", "AtualizaLogin(False)", "MenuLogin"
//   "deixa"                         a tecla segue para o controle
//   "—"                             nada
// e as condições:
//   "<controle> com foco: <rota>; senão: <rota>"
//   "<bandeira> falsa: <rota>; senão: <rota>" (a bandeira liga depois de agir)

TRotaTecla LeRota(QString s)
{
    // The order of the tests matters: fixed words first, then prefixes, the suffix, parentheses,
    // and last a plain name. A cell that fits no earlier form ends up as a button or menu name, so
    // a misspelt keyword raises no error here.
    s = s.trimmed();
    TRotaTecla r;
    if (s.isEmpty() || s == QStringLiteral("—")) return r;
    if (s == QLatin1String("deixa")) {
        r.Acao = TAcaoTecla::DeixaComControle;
        return r;
    }
    if (s == QLatin1String("MostraInicio")) {
        r.Acao = TAcaoTecla::MostraInicio;
        return r;
    }
    // Must come before the parentheses test, which would otherwise read this cell as a call to
    // AtualizaLogin with the text of a control named "False".
    if (s == QLatin1String("AtualizaLogin(False)")) {
        r.Acao = TAcaoTecla::Desloga;
        return r;
    }
    // The prefixes carry their trailing space, so a control whose name merely starts with "foco"
    // is not caught. "foco EditBusca" drops 5 characters and leaves Alvo as "EditBusca". On a
    // match r is already filled in, and the || chain below stops there.
    auto comPrefixo = [&](const char* prefixo, TAcaoTecla acao) {
        const QString p = QString::fromLatin1(prefixo);
        if (!s.startsWith(p)) return false;
        r.Acao = acao;
        r.Alvo = s.mid(p.size()).trimmed();
        return true;
    };
    if (comPrefixo("foco ", TAcaoTecla::Foca) || comPrefixo("alterna ", TAcaoTecla::Alterna)
        || comPrefixo("anterior ", TAcaoTecla::Anterior) || comPrefixo("proximo ", TAcaoTecla::Proximo)) {
        return r;
    }
    const QString seHabilitado = QStringLiteral(" se habilitado");
    if (s.endsWith(seHabilitado)) {
        r.Acao = TAcaoTecla::ClicaSeHabilitado;
        // "btnEditar se habilitado" has 23 characters and the suffix 14, so the first 9,
        // "btnEditar", become the target.
        r.Alvo = s.left(s.size() - seHabilitado.size()).trimmed();
        return r;
    }
    const qsizetype abre = s.indexOf(QLatin1Char('('));
    // A name is required before the parenthesis (abre > 0). For "TeclaFuncao(3)" abre is 11 and
    // the size 14, so one character is taken from position 12: "3".
    if (abre > 0 && s.endsWith(QLatin1Char(')'))) {
        r.Acao = TAcaoTecla::Chama;
        r.Alvo = s.left(abre);
        const QString arg = s.mid(abre + 1, s.size() - abre - 2).trimmed();
        bool numero = false;
        const int n = arg.toInt(&numero);
        if (arg.isEmpty()) {
            r.Argumento = TArgumentoTecla::Nenhum;
        } else if (numero) {
            r.Argumento = TArgumentoTecla::Inteiro;
            r.Numero = n;
        } else if (arg == QLatin1String("caractere")) {
            // "caractere" is a reserved word here: a control of that name could not be used as the
            // source of a text argument.
            r.Argumento = TArgumentoTecla::Caractere;
        } else {
            r.Argumento = TArgumentoTecla::Texto;
            // The ".Text" ending is optional: "EditCod.Text" and "EditCod" both store "EditCod".
            // The text itself is read when the key is pressed, in ExecutaAcao.
            r.Controle = arg.endsWith(QLatin1String(".Text")) ? arg.left(arg.size() - 5) : arg;
        }
        return r;
    }
    r.Acao = s.startsWith(QLatin1String("Menu")) ? TAcaoTecla::ClicaMenu : TAcaoTecla::Clica;
    r.Alvo = s;
    return r;
}

// Splits a cell into at most two steps, the conditional one and the "senão" one, in the order
// ExecutaRota tries them. "BuscaFeita falsa: btnBuscar; senão: btnEditar se habilitado" gives a
// BandeiraFalsa step that clicks btnBuscar and sets BuscaFeita, then an unconditional step for
// btnEditar. A bare "—" gives an empty list.
TRotaPassos LePassos(const QString& celula)
{
    TRotaPassos passos;
    // The separator is matched exactly, with its spaces and accent. Written any other way, the
    // rest of the cell would be taken as part of the first route's target.
    const QString senao = QStringLiteral("; senão: ");
    const qsizetype ps = celula.indexOf(senao);
    const QString primeiro = ps >= 0 ? celula.left(ps) : celula;

    TPassoTecla passo;
    const QString comFoco = QStringLiteral(" com foco: ");
    const QString falsa = QStringLiteral(" falsa: ");
    if (qsizetype p = primeiro.indexOf(comFoco); p >= 0) {
        passo.Condicao = TCondicaoTecla::ComFoco;
        passo.Controle = primeiro.left(p).trimmed();
        passo.Rota = LeRota(primeiro.mid(p + comFoco.size()));
    } else if (qsizetype p = primeiro.indexOf(falsa); p >= 0) {
        passo.Condicao = TCondicaoTecla::BandeiraFalsa;
        passo.Controle = primeiro.left(p).trimmed();
        // The flag tested is also the flag to set, which makes the first press take this step and
        // later ones the alternative while the flag stays true.
        passo.LigaBandeira = passo.Controle;
        passo.Rota = LeRota(primeiro.mid(p + falsa.size()));
    } else {
        passo.Rota = LeRota(primeiro);
    }
    // A conditional step is kept even when its route does nothing, because once its condition
    // holds it must stop the "senão" step from running.
    if (passo.Rota.Acao != TAcaoTecla::Nada || passo.Condicao != TCondicaoTecla::Sempre) passos << passo;
    if (ps >= 0) {
        TPassoTecla outro;
        outro.Rota = LeRota(celula.mid(ps + senao.size()));
        passos << outro;
    }
    return passos;
}

// --- as tabelas -------------------------------------------------------------------

using T = TTelaId;

// One table row: the screens that share it and one cell for each key. Cells carry no key name;
// their position is matched to the key list passed in MontaRotas, so a cell left out shifts the
// ones after it. Use "—" to fill a gap.
struct TLinha {
    QList<TTelaId> Telas;
    QStringList Celulas;
};

// Esc (com usuário logado) e Enter (da ação).
const QList<TLinha>& LinhasEscEnter()
{
    // Cells are Esc, then Enter. ActionEscExecute also uses the Esc cell of Configuracoes while
    // nobody is logged in; for the other screens the Esc cell needs a logged-in user.
    static const QList<TLinha> linhas = {
        {{T::Nenhuma}, {"MostraInicio", "MenuLogin"}},
        {{T::Login}, {"MostraInicio", "—"}},
        {{T::Inicio}, {"AtualizaLogin(False)", "btnCaixa"}},
        {{T::Usuarios}, {"btnFechar", "—"}},
        {{T::Clientes}, {"MostraInicio", "btnEditar se habilitado"}},
        {{T::ClienteCadastro}, {"btnFechar", "—"}},
        {{T::Fornecedores}, {"MostraInicio", "btnEditar se habilitado"}},
        {{T::FornecedorCadastro}, {"btnFechar", "—"}},
        {{T::Produtos}, {"MostraInicio", "BuscaFeita falsa: btnBuscar; senão: btnEditar se habilitado"}},
        {{T::ProdutoCadastro}, {"btnFechar", "—"}},
        {{T::ProdutoGrupos}, {"btnFechar", "—"}},
        {{T::RegrasFiscais}, {"MostraInicio", "btnEditar se habilitado"}},
        {{T::RegraFiscalCadastro}, {"btnFechar", "—"}},
        {{T::Configuracoes}, {"btnFechar", "—"}},
        {{T::DespesaGrupos}, {"btnFechar", "—"}},
        {{T::Despesas}, {"btnFechar", "btnEditar se habilitado"}},
        {{T::Caixa}, {"MostraInicio", "AdicionaItemPorCodigo(EditCod.Text)"}},
        {{T::Vendedores}, {"btnFechar", "—"}},
        {{T::Sangrias}, {"btnFechar", "—"}},
        {{T::Vendas}, {"btnFechar", "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: btnFiltrar"}},
        {{T::FechamentoVenda}, {"btnFechar", "—"}},
        {{T::VendaItens}, {"btnFechar", "—"}},
        {{T::VendaParcelas}, {"btnFechar", "—"}},
        {{T::Auditoria}, {"btnFechar", "btnFiltrar"}},
        {{T::VendaPagamentos}, {"btnFechar", "—"}},
        {{T::CaixaMovimento, T::CaixaFechamento}, {"btnFechar", "—"}},
        {{T::Balanco}, {"btnFechar", "—"}},
        {{T::ContasPagar}, {"btnFechar", "DetalhaSelecionada()"}},
        {{T::NFCe, T::NFe}, {"btnFecha", "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: —"}},
        {{T::NFCeCadastro, T::NFeCadastro}, {"btnFechar", "—"}},
        {{T::NFEventos}, {"btnFecha", "—"}},
        {{T::CTEventos}, {"btnFecha", "—"}},
        {{T::Permissoes}, {"btnFechar", "—"}},
        {{T::EntradasXml}, {"btnFecha", "EditBusca com foco: btnFiltrar; senão: btnItens"}},
        {{T::EntradaXmlItens}, {"btnFecha", "btnVincular se habilitado"}},
        {{T::RelatorioEnvioXml}, {"btnFecha", "—"}},
        {{T::CTe, T::CTeOS}, {"btnFechar", "—"}},
        {{T::CTeCadastro, T::CTeOSCadastro}, {"btnFechar", "—"}},
        {{T::Etiquetas}, {"btnFecha", "—"}},
        {{T::MDFe}, {"btnFecha", "—"}},
        {{T::MDFeCadastro}, {"btnFecha", "—"}},
        {{T::MDFeEventos}, {"btnFecha", "—"}},
        {{T::DFeDistribuicao}, {"btnFechar", "EditBusca com foco: btnFiltrar; senão: MarcaLinha()"}},
        {{T::Mesas}, {"btnFechar", "AbreMesaDigitada()"}},
        {{T::MesaItens}, {"btnFechar", "AdicionaItemPorCodigo(EditCod.Text)"}},
        {{T::Pedidos, T::Orcamentos}, {"btnFechar", "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: btnAbrir"}},
        {{T::Pedido},
         {"btnFechar",
          "EditIDCliente com foco: CarregaClientePorID(EditIDCliente.Text); senão: AdicionaItemPorCodigo(EditCod.Text)"}},
        {{T::Relatorios}, {"btnFechar", "btnImprimir"}},
        {{T::Novidades}, {"btnFechar", "—"}},
    };
    return linhas;
}

// Cima e Baixo.
const QList<TLinha>& LinhasSetas()
{
    // Cells are Cima, then Baixo. With the grid focused, "deixa" makes ExecutaRota return false,
    // so the grid gets the arrow and moves by itself; from elsewhere on the screen the record is
    // moved for it. A focused combo box is handled earlier, by MoveCombo.
    static const QList<TLinha> linhas = {
        {{T::Usuarios, T::Clientes, T::Fornecedores, T::Produtos, T::ProdutoGrupos, T::RegrasFiscais, T::DespesaGrupos, T::Despesas, T::Caixa, T::Vendedores, T::Sangrias, T::Vendas, T::VendaItens, T::VendaParcelas, T::Auditoria, T::VendaPagamentos, T::ContasPagar, T::NFCe, T::NFe, T::NFEventos, T::CTEventos, T::Permissoes, T::CTe, T::CTeOS, T::MDFe, T::MDFeEventos, T::MesaItens, T::Pedidos, T::Orcamentos, T::Pedido},
         {"DBGridDados com foco: deixa; senão: anterior DBGridDados",
          "DBGridDados com foco: deixa; senão: proximo DBGridDados"}},
        {{T::Novidades},
         {"TreeAlteracoes com foco: deixa; senão: SelecionaAnterior()",
          "TreeAlteracoes com foco: deixa; senão: SelecionaProximo()"}},
    };
    return linhas;
}

// F1 a F6.
const QList<TLinha>& LinhasF1F6()
{
    // Six cells, F1 to F6. "TeclaFuncao(1)" in a cell calls a method of that name on the screen's
    // frame, not the free function TeclaFuncao further down.
    static const QList<TLinha> linhas = {
        {{T::Inicio}, {"btnProdutos", "btnClientes", "btnVendas", "btnDespesas", "btnBalanco", "btnContasPagar"}},
        {{T::Usuarios}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "btnPermissoes"}},
        {{T::Clientes}, {"btnNovo", "btnEditar", "—", "—", "btnExcluir", "btnImprimir"}},
        {{T::ClienteCadastro}, {"—", "—", "btnSalvar", "—", "—", "—"}},
        {{T::Fornecedores}, {"btnNovo", "btnEditar", "—", "—", "btnExcluir", "btnImprimir"}},
        {{T::FornecedorCadastro}, {"—", "—", "btnSalvar", "—", "—", "—"}},
        {{T::Produtos}, {"btnNovo", "btnEditar", "—", "—", "btnExcluir", "btnImprimir"}},
        {{T::ProdutoCadastro}, {"—", "—", "btnSalvar", "—", "—", "—"}},
        {{T::ProdutoGrupos}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "—"}},
        {{T::RegrasFiscais}, {"btnNovo", "btnEditar", "—", "—", "—", "—"}},
        {{T::RegraFiscalCadastro}, {"—", "—", "btnSalvar", "—", "—", "—"}},
        {{T::DespesaGrupos}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "—"}},
        {{T::Despesas}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "—"}},
        {{T::Caixa}, {"btnDesconto", "btnAcrescimo", "btnExcluirItem", "btnLimparVenda", "btnDespesas", "btnSangria"}},
        {{T::Vendedores}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "—"}},
        {{T::Sangrias}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "—"}},
        {{T::Vendas},
         {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "foco dtpInicio", "ProximoTipoVenda()",
          "btnImprimir"}},
        {{T::FechamentoVenda},
         {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "btnEditaDadosCliente", "btnRegistrarPagamento",
          "btnExcluirPagamento"}},
        {{T::VendaItens}, {"btnAddItem", "btnRemoverItem", "btnDesconto", "btnAcrescimo", "—", "—"}},
        {{T::VendaParcelas}, {"btnRecalcular", "btnExcluirParcela", "btnCriarParcelas", "btnGerarCarne", "—", "—"}},
        {{T::VendaPagamentos}, {"—", "btnExcluirPagamento", "—", "—", "—", "—"}},
        {{T::ContasPagar}, {"btnNovo", "btnEditar", "btnSalvar", "btnCancelar", "btnExcluir", "btnImprimir"}},
        {{T::NFCe, T::NFe}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "—", "—", "—"}},
        {{T::NFCeCadastro, T::NFeCadastro}, {"TeclaFuncao(1)", "TeclaFuncao(2)", "TeclaFuncao(3)", "TeclaFuncao(4)", "TeclaFuncao(5)", "—"}},
        {{T::NFEventos}, {"btnImprimir", "btnExportar", "—", "—", "—", "—"}},
        {{T::CTEventos}, {"btnImprimir", "btnExportar", "—", "—", "—", "—"}},
        {{T::Permissoes}, {"btnAlternar", "—", "—", "—", "—", "—"}},
        {{T::EntradasXml}, {"btnImportar", "btnItens", "btnDanfe", "btnFiltrar", "btnExcluir", "btnConsultar"}},
        {{T::EntradaXmlItens},
         {"TeclaFuncao(1)", "TeclaFuncao(2)", "TeclaFuncao(3)", "TeclaFuncao(4)", "TeclaFuncao(5)", "TeclaFuncao(6)"}},
        {{T::Etiquetas}, {"—", "btnBuscaProduto", "—", "—", "btnExcluir", "btnImprimir"}},
        {{T::MDFeEventos}, {"btnImprimir", "btnExportar", "—", "—", "—", "—"}},
        {{T::DFeDistribuicao}, {"btnBuscar", "btnCiencia", "btnImportar", "btnDanfe", "btnConfirmar", "btnRejeitar"}},
        {{T::MesaItens}, {"—", "—", "btnExcluir", "—", "—", "—"}},
        {{T::Pedidos, T::Orcamentos}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "btnFiltrar", "btnCancelar", "btnImprimir"}},
        {{T::Pedido}, {"AlternaIDCliente()", "btnBuscaCliente", "btnLimpaCliente", "—", "btnExcluir", "—"}},
    };
    return linhas;
}

// F7 a F12 e Ctrl+Enter.
const QList<TLinha>& LinhasF7CtrlEnter()
{
    // Seven cells: F7 to F12, then Ctrl+Enter. The Ctrl+Enter cell is not reached while an
    // editable memo has the focus, since ActionCtrlEnterExecute puts a line break there first.
    static const QList<TLinha> linhas = {
        {{T::Inicio}, {"btnNFC", "btnNFE", "btnMDF", "btnCTE", "btnCTEOS", "—", "—"}},
        {{T::Clientes}, {"foco LabeledEditBusca", "—", "btnAniversariantes", "btnClonarFornecedor", "—", "—", "—"}},
        {{T::Fornecedores}, {"foco LabeledEditBusca", "—", "—", "—", "—", "—", "—"}},
        {{T::Produtos}, {"foco EditBusca", "—", "—", "btnClonar", "—", "btnBuscar", "—"}},
        {{T::Caixa}, {"btnReimprimir", "btnOcultarBotoes", "btnVendas", "btnNF", "btnMovimento", "btnFecharCaixa", "—"}},
        {{T::Vendas}, {"foco ComboBoxFormaPagamento", "alterna CheckBoxAtivos", "ProximaSituacao()", "—", "—", "—", "—"}},
        {{T::FechamentoVenda},
         {"btnLimparParcelas", "alterna CheckBoxGerarCarne", "DefineEmitir(0)", "DefineEmitir(1)", "DefineEmitir(2)",
          "DefineEmitir(3)", "btnFecharVenda"}},
        {{T::VendaParcelas}, {"—", "—", "—", "—", "—", "—", "btnReceberParcelasSelecionadas"}},
        {{T::VendaPagamentos}, {"—", "—", "—", "—", "—", "—", "btnAdicionarPagamento"}},
        {{T::NFCeCadastro, T::NFeCadastro}, {"—", "—", "—", "TeclaFuncao(10)", "—", "—", "btnSalvar"}},
        {{T::EntradaXmlItens}, {"TeclaFuncao(7)", "TeclaFuncao(8)", "TeclaFuncao(9)", "TeclaFuncao(10)", "—", "—", "—"}},
        {{T::Etiquetas}, {"—", "—", "—", "—", "—", "btnExcluirTodas", "btnAdd"}},
        {{T::DFeDistribuicao}, {"btnChave", "btnExcluir", "btnBaixarXML", "btnExportarSelecionada", "—", "—", "—"}},
        {{T::MesaItens}, {"btnImprimir", "—", "—", "—", "—", "—", "—"}},
        {{T::Pedido}, {"btnImprimir", "—", "—", "—", "—", "—", "—"}},
    };
    return linhas;
}

using TChaveRota = std::pair<TTelaId, int>; // tela, tecla

// Parses the four tables into one map from screen and key to steps. The key lists given to poe
// must follow the cell order of each table, as that is the one link between a cell and its key.
std::map<TChaveRota, TRotaPassos> MontaRotas()
{
    std::map<TChaveRota, TRotaPassos> rotas;
    auto poe = [&](const QList<TLinha>& linhas, const QList<TTecla>& teclas) {
        for (const TLinha& l : linhas) {
            // Checked in debug builds; in a release build a short row would be read past its end
            // by at(i) below.
            Q_ASSERT(l.Celulas.size() == teclas.size());
            for (int i = 0; i < teclas.size(); ++i) {
                const TRotaPassos passos = LePassos(l.Celulas.at(i));
                // A "—" cell stores nothing, so RotaTecla finds no entry and hands back its empty
                // list.
                if (passos.isEmpty()) continue;
                // The assignment overwrites: if a screen appears twice for the same key, the later
                // non-empty row wins.
                for (TTelaId tela : l.Telas) rotas[{tela, int(teclas.at(i))}] = passos;
            }
        }
    };
    poe(LinhasEscEnter(), {TTecla::Esc, TTecla::Enter});
    poe(LinhasSetas(), {TTecla::Cima, TTecla::Baixo});
    poe(LinhasF1F6(), {TTecla::F1, TTecla::F2, TTecla::F3, TTecla::F4, TTecla::F5, TTecla::F6});
    poe(LinhasF7CtrlEnter(),
        {TTecla::F7, TTecla::F8, TTecla::F9, TTecla::F10, TTecla::F11, TTecla::F12, TTecla::CtrlEnter});
    return rotas;
}

const std::map<TChaveRota, TRotaPassos>& Rotas()
{
    // Built on the first lookup and kept until the program ends. RotaTecla returns references into
    // this map, so it must not be rebuilt or changed while running.
    static const std::map<TChaveRota, TRotaPassos> rotas = MontaRotas();
    return rotas;
}

// Caracteres digitados.
TRegraCaractere Regra(const char* caracteres, const char* celula, const char* seAtivo = nullptr)
{
    TRegraCaractere r;
    r.Caracteres = QString::fromUtf8(caracteres);
    r.Rota = LeRota(QString::fromUtf8(celula));
    // Without seAtivo the field stays empty and FormKeyPress skips the focus test, so the rule
    // takes the character wherever the focus is.
    if (seAtivo) r.SeAtivo = QString::fromLatin1(seAtivo);
    return r;
}

// Builds the typed-character rules of each screen. Within a screen the first rule that lists the
// character wins, and letters match in either case, so one letter should appear in one rule per
// list. Several screens start as a copy of a simpler set and add a focus guard.
std::map<TTelaId, TCaracteresTela> MontaCaracteres()
{
    std::map<TTelaId, TCaracteresTela> t;
    const char* digitos = ",.0123456789";

    TCaracteresTela caixa;
    {
        // Filled in by hand because LeRota has no cell notation for AbreTela. It goes into Antes,
        // which FormKeyPress tries ahead of the guards, so M opens Mesas even while EditCod is
        // disabled.
        TRegraCaractere mesas;
        mesas.Caracteres = QStringLiteral("M");
        mesas.Rota.Acao = TAcaoTecla::AbreTela;
        mesas.Rota.Tela = TTelaId::Mesas;
        mesas.Rota.Voltar = TTelaId::Caixa;
        caixa.Antes << mesas;
    }
    // With EditCod disabled or absent, none of the rules below are tried and the character goes on
    // to the control.
    caixa.NadaSeDesabilitado = QStringLiteral("EditCod");
    // With the focus in EditCod a digit is left for the box to receive; from anywhere else it is
    // passed to DigitaCodigo. The other rules have no such exception, so "V" clicks btnVendedor
    // even with the focus in EditCod.
    caixa.Regras = {
        Regra(digitos, "DigitaCodigo(caractere)", "EditCod"),
        Regra("*", "DefineQuantidade(EditCod.Text)"),
        Regra(" ", "btnFecharVenda"),
        Regra("V", "btnVendedor"),
        Regra("D", "btnDescr"),
        Regra("Q", "btnQtdItem"),
        Regra("U", "btnValorUn"),
        Regra("B", "btnBalanca"),
        Regra("G", "btnGaveta"),
        Regra("T", "btnTroco"),
        Regra("C", "btnCalc"),
        Regra("P", "AbrePizza()"),
    };
    t[TTelaId::Caixa] = caixa;

    TCaracteresTela vendas;
    vendas.Regras = {
        Regra("I", "btnItensVenda"), Regra("P", "btnParcelas"), Regra("A", "btnPagamentos"),
        Regra("E", "btnExcluirVenda"), Regra("G", "btnGerarNFC"), Regra("R", "btnGerarNFE"),
        Regra("C", "btnCalc"),
    };
    t[TTelaId::Vendas] = vendas;

    TCaracteresTela calc;
    calc.Regras = {Regra("C", "btnCalc")};
    t[TTelaId::VendaItens] = calc;

    TCaracteresTela parcelas = calc;
    // While this box has the focus no rule applies, so a "C" can be typed in it instead of
    // clicking btnCalc.
    parcelas.NadaSeFoco = QStringLiteral("EditIdentificacaoPagamento");
    t[TTelaId::VendaParcelas] = parcelas;
    t[TTelaId::VendaPagamentos] = parcelas;

    TCaracteresTela movimento = calc;
    movimento.NadaSeFoco = QStringLiteral("ComboBoxFormaPagamento");
    t[TTelaId::CaixaMovimento] = movimento;

    TCaracteresTela nf = calc;
    nf.NadaSeFoco = QStringLiteral("EditIDCliente");
    t[TTelaId::NFCe] = nf;
    t[TTelaId::NFe] = nf;

    TCaracteresTela mesa;
    mesa.Regras = {
        Regra("*", "DefineQuantidade(EditCod.Text)"),
        Regra(digitos, "DigitaCodigo(caractere)", "EditCod"),
        Regra("D", "btnDescr"),
        Regra("F", "btnFaturar"),
        Regra("P", "AbrePizza()"),
        Regra("Q", "btnQtd"),
        Regra("S", "btnSelecionarTodos"),
        Regra("U", "btnValorUnitario"),
    };
    t[TTelaId::MesaItens] = mesa;

    TCaracteresTela pedidos;
    // Protects typing in the client box: there C, N and S are ordinary characters, elsewhere they
    // act.
    pedidos.NadaSeFoco = QStringLiteral("EditIDCliente");
    pedidos.Regras = {Regra("C", "btnCalc"), Regra("N", "btnNovo"), Regra("S", "ProximaSituacao()")};
    t[TTelaId::Pedidos] = pedidos;
    t[TTelaId::Orcamentos] = pedidos;

    TCaracteresTela pedido;
    pedido.NadaSeFoco = QStringLiteral("EditIDCliente");
    pedido.Regras = {
        Regra("*", "DefineQuantidade(EditCod.Text)"),
        Regra(digitos, "DigitaCodigo(caractere)", "EditCod"),
        Regra("C", "btnCalc"),
        Regra("D", "btnDescr"),
        Regra("F", "btnFaturar"),
        Regra("Q", "btnQtd"),
        Regra("S", "btnSelecionarTodos"),
        Regra("U", "btnValorUnitario"),
    };
    t[TTelaId::Pedido] = pedido;
    return t;
}

// Same one-time construction as Rotas; CaracteresTela hands out pointers into this map, so the
// entries must stay in place.
const std::map<TTelaId, TCaracteresTela>& Caracteres()
{
    static const std::map<TTelaId, TCaracteresTela> t = MontaCaracteres();
    return t;
}

// O caractere está na lista (letras sem diferença de maiúscula e minúscula).
bool CaractereNaLista(const QString& lista, QChar c)
{
    // Both sides are raised to upper case, so "m" matches a rule written "M". Digits and signs
    // match by plain equality.
    const QChar maiusculo = c.toUpper();
    for (QChar l : lista) {
        if (l == c || l.toUpper() == maiusculo) return true;
    }
    return false;
}

// --- alvos na tela ----------------------------------------------------------------

QWidget* Componente(QWidget* frame, const QString& nome)
{
    // The empty-name test is needed because findChild with a null name matches any child widget.
    // The frame itself is compared first, as findChild looks only at descendants.
    if (!frame || nome.isEmpty()) return nullptr;
    if (frame->objectName() == nome) return frame;
    return frame->findChild<QWidget*>(nome);
}

// Chama o método público da tela pelo nome, com nenhum ou um argumento
// convertido para o tipo do parâmetro; false quando a tela não tem o método.
bool ChamaMetodo(QObject* alvo, const QString& nome, const QVariant& argumento = {})
{
    if (!alvo) return false;
    const QByteArray n = nome.toLatin1();
    // An invalid QVariant stands for "no argument". An empty string is still a valid QVariant, so
    // a method that takes a text is called with empty text rather than looked up without
    // parameters.
    const int quantidade = argumento.isValid() ? 1 : 0;
    const QMetaObject* mo = alvo->metaObject();
    // Goes from the last method to the first because Qt numbers inherited methods before those of
    // the derived class, so the screen's own method is found ahead of one in its base.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        // Visible here are slots and methods marked Q_INVOKABLE. Signals are left out, and an
        // ordinary member function is not in the meta-object at all.
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method) continue;
        if (m.access() != QMetaMethod::Public || m.name() != n || m.parameterCount() != quantidade) continue;
        if (quantidade == 0) return m.invoke(alvo, Qt::DirectConnection);
        // convert changes the value in place, so each candidate starts from a fresh copy. When the
        // conversion fails, for example letters for an int parameter, the search goes on to the
        // next overload and may end without calling anything.
        QVariant valor = argumento;
        if (!valor.convert(m.parameterMetaType(0))) continue;
        // The direct call finishes before invoke returns, so ExecutaRota can set its flag after
        // the handler has run. The result tells whether the call was made, not what the method
        // returned.
        return m.invoke(alvo, Qt::DirectConnection, QGenericArgument(m.parameterTypeName(0).constData(), valor.constData()));
    }
    return false;
}

// Clique roteado: roda o tratador mesmo com o botão desabilitado.
bool ClicaBotao(QWidget* frame, const QString& nome)
{
    if (QWidget* w = Componente(frame, nome)) {
        // A TBotao with no OnClick is not clicked here; the search goes on to the tests below.
        if (auto* b = qobject_cast<TBotao*>(w); b && b->OnClick) {
            b->Click();
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // The signal is emitted directly because click() does nothing on a disabled button.
            // The checked state is reported but not toggled.
            Q_EMIT b->clicked(b->isChecked());
            return true;
        }
    }
    // No usable button: the screen may have the handler as a method, so "btnNovo" becomes a call
    // to btnNovoClick().
    return ChamaMetodo(frame, nome + QStringLiteral("Click"));
}

// Botão que atende à tecla quando está com o foco: o do programa e os de
// apertar do Qt, ao Enter e ao Espaço; a caixa de marcar e a opção, só ao
// Espaço (o Enter nelas segue da tela).
bool BotaoDoTeclado(const QWidget* w, bool enter)
{
    if (!w || !w->isEnabled()) return false;
    if (qobject_cast<const TBotao*>(w)) return true;
    if (!qobject_cast<const QAbstractButton*>(w)) return false;
    // For Space any enabled Qt button qualifies. For Enter a check box or radio button gives
    // false, and TrataTecla goes on to the screen's Enter action.
    return !enter || !(qobject_cast<const QCheckBox*>(w) || w->inherits("QRadioButton"));
}

// Moves the current row of the named grid by passo, keeping the column. False means there is no
// such grid or it has no model; an empty grid or a move past either end returns true and leaves
// the selection as it was.
bool MoveRegistro(QWidget* frame, const QString& nomeGrade, int passo)
{
    auto* grade = qobject_cast<QAbstractItemView*>(Componente(frame, nomeGrade));
    if (!grade || !grade->model()) return false;
    QAbstractItemModel* modelo = grade->model();
    const QModelIndex raiz = grade->rootIndex();
    const int linhas = modelo->rowCount(raiz);
    if (linhas <= 0) return true;
    const QModelIndex atual = grade->currentIndex();
    int coluna = atual.isValid() ? atual.column() : 0;
    if (!atual.isValid()) {
        // With no current cell yet, picks the first visible column, stopping at the last one even
        // if that is hidden too.
        if (auto* tabela = qobject_cast<QTableView*>(grade)) {
            while (coluna < modelo->columnCount(raiz) - 1 && tabela->isColumnHidden(coluna)) ++coluna;
        }
    }
    // Sem registro atual o conjunto de dados está no primeiro.
    const int linha = atual.isValid() ? atual.row() + passo : 0;
    // With 5 rows and row 4 current, Baixo gives 5 and nothing moves; Cima gives 3. With no
    // current row both keys select row 0.
    if (linha < 0 || linha >= linhas) return true;
    grade->setCurrentIndex(modelo->index(linha, coluna, raiz));
    return true;
}

} // namespace

// --- nomes e descrições -------------------------------------------------------------

TTecla TeclaFuncao(int n)
{
    // Works because F1 to F12 are consecutive in TTecla: 12 becomes F1 + 11. The range is checked
    // in debug builds, so callers must test n first, as ActionFExecute does.
    Q_ASSERT(n >= 1 && n <= 12);
    return TTecla(int(TTecla::F1) + n - 1);
}

QString NomeTecla(TTecla tecla)
{
    switch (tecla) {
    case TTecla::Esc: return QStringLiteral("Esc");
    case TTecla::Cima: return QStringLiteral("Cima");
    case TTecla::Baixo: return QStringLiteral("Baixo");
    case TTecla::Enter: return QStringLiteral("Enter");
    case TTecla::CtrlEnter: return QStringLiteral("Ctrl+Enter");
    // All the keys not named above are taken as function keys: F7 is 6 past F1, plus 1 gives "F7".
    // A new non-function key in TTecla needs its own case.
    default: return QStringLiteral("F%1").arg(int(tecla) - int(TTecla::F1) + 1);
    }
}

// Writes a route back in the cell notation that LeRota reads, so for most actions the text parses
// to the same route. AbreTela is the exception: it has no cell form and is described by its two
// screen numbers.
QString TRotaTecla::Descricao() const
{
    switch (Acao) {
    case TAcaoTecla::Nada: return QStringLiteral("—");
    case TAcaoTecla::Clica:
    case TAcaoTecla::ClicaMenu: return Alvo;
    case TAcaoTecla::ClicaSeHabilitado: return Alvo + QStringLiteral(" se habilitado");
    case TAcaoTecla::Foca: return QStringLiteral("foco ") + Alvo;
    case TAcaoTecla::Alterna: return QStringLiteral("alterna ") + Alvo;
    case TAcaoTecla::Anterior: return QStringLiteral("anterior ") + Alvo;
    case TAcaoTecla::Proximo: return QStringLiteral("proximo ") + Alvo;
    case TAcaoTecla::MostraInicio: return QStringLiteral("MostraInicio");
    case TAcaoTecla::Desloga: return QStringLiteral("AtualizaLogin(False)");
    case TAcaoTecla::DeixaComControle: return QStringLiteral("deixa");
    case TAcaoTecla::AbreTela:
        return QStringLiteral("TelaVoltar %1, AbreTela(%2)").arg(NumeroTela(Voltar)).arg(NumeroTela(Tela));
    case TAcaoTecla::Chama:
        switch (Argumento) {
        case TArgumentoTecla::Nenhum: return Alvo + QStringLiteral("()");
        case TArgumentoTecla::Inteiro: return Alvo + QStringLiteral("(%1)").arg(Numero);
        // The ".Text" is put back even if the cell left it out.
        case TArgumentoTecla::Texto: return Alvo + QStringLiteral("(") + Controle + QStringLiteral(".Text)");
        case TArgumentoTecla::Caractere: return Alvo + QStringLiteral("(caractere)");
        }
    }
    return {};
}

// Returns a reference that stays valid for the whole run. A key with no route gets a shared empty
// list, so callers can pass the result straight to ExecutaRota, which then returns false.
const TRotaPassos& RotaTecla(TTelaId tela, TTecla tecla)
{
    static const TRotaPassos vazia;
    const auto& rotas = Rotas();
    const auto it = rotas.find({tela, int(tecla)});
    return it == rotas.end() ? vazia : it->second;
}

// Null means the screen has no character rules, and FormKeyPress then leaves the character alone.
const TCaracteresTela* CaracteresTela(TTelaId tela)
{
    const auto& t = Caracteres();
    const auto it = t.find(tela);
    return it == t.end() ? nullptr : &it->second;
}

// --- o despachante ----------------------------------------------------------------

TQuorTeclado::TQuorTeclado(QWidget* janela, std::unique_ptr<IJanelaTeclado> host)
    : QObject(janela)
    , m_janela(janela)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("Teclado"));
    // Installed on the application, so the filter sees the events of other windows as well;
    // eventFilter has to discard those itself.
    if (qApp) qApp->installEventFilter(this);
}

TQuorTeclado::~TQuorTeclado()
{
    // The window owns this object as its parent, so it may be destroyed late in shutdown, when
    // qApp can already be null.
    if (qApp) qApp->removeEventFilter(this);
}

QWidget* TQuorTeclado::Ativo() const
{
    // The window's own focus widget, which Qt remembers even while the window is not active;
    // QApplication::focusWidget would give null or a widget of another window then.
    return m_janela ? m_janela->focusWidget() : nullptr;
}

// Runs one route on the frame. Apart from Nada and DeixaComControle the key counts as used even
// when the control or method is not found, so it does not also reach the focused control.
bool TQuorTeclado::ExecutaAcao(const TRotaTecla& rota, QWidget* frame, QChar caractere)
{
    switch (rota.Acao) {
    case TAcaoTecla::Nada:
    case TAcaoTecla::DeixaComControle: return false;
    case TAcaoTecla::Clica: ClicaBotao(frame, rota.Alvo); return true;
    case TAcaoTecla::ClicaSeHabilitado: {
        QWidget* w = Componente(frame, rota.Alvo);
        // A missing or disabled button does nothing but still uses the key. Unlike Clica, there is
        // no fallback to a "...Click" method when the control does not exist.
        if (w && w->isEnabled()) ClicaBotao(frame, rota.Alvo);
        return true;
    }
    case TAcaoTecla::Foca:
        if (QWidget* w = Componente(frame, rota.Alvo)) w->setFocus(Qt::ShortcutFocusReason);
        return true;
    case TAcaoTecla::Alterna:
        // setChecked emits toggled but not clicked, so handlers that must follow this key have to
        // listen to the state change.
        if (auto* b = qobject_cast<QAbstractButton*>(Componente(frame, rota.Alvo))) b->setChecked(!b->isChecked());
        return true;
    case TAcaoTecla::Chama: {
        // Left invalid for Nenhum, which ChamaMetodo reads as a call without arguments.
        QVariant argumento;
        switch (rota.Argumento) {
        case TArgumentoTecla::Nenhum: break;
        case TArgumentoTecla::Inteiro: argumento = rota.Numero; break;
        case TArgumentoTecla::Texto: argumento = TextoControle(Componente(frame, rota.Controle)); break;
        case TArgumentoTecla::Caractere: argumento = QVariant::fromValue(caractere); break;
        }
        ChamaMetodo(frame, rota.Alvo, argumento);
        return true;
    }
    case TAcaoTecla::Anterior: MoveRegistro(frame, rota.Alvo, -1); return true;
    case TAcaoTecla::Proximo: MoveRegistro(frame, rota.Alvo, +1); return true;
    case TAcaoTecla::MostraInicio: m_host->MostraInicio(); return true;
    case TAcaoTecla::Desloga: m_host->AtualizaLogin(false); return true;
    case TAcaoTecla::ClicaMenu: m_host->ClicaMenu(rota.Alvo); return true;
    case TAcaoTecla::AbreTela:
        // The return screen is set first, so it is already in place when AbreTela runs.
        m_host->SetTelaVoltar(rota.Voltar);
        m_host->AbreTela(rota.Tela);
        return true;
    }
    return false;
}

// Runs the first step whose condition holds and returns its result; later steps are not tried,
// even if that one returned false. For "DBGridDados com foco: deixa; senão: anterior DBGridDados",
// a focused grid ends at "deixa" with false, and any other focus moves the record and returns
// true.
bool TQuorTeclado::ExecutaRota(const TRotaPassos& passos, QChar caractere)
{
    QWidget* frame = m_host->FrameAtual();
    for (const TPassoTecla& p : passos) {
        switch (p.Condicao) {
        case TCondicaoTecla::Sempre: break;
        case TCondicaoTecla::ComFoco: {
            QWidget* w = Componente(frame, p.Controle);
            QWidget* ativo = Ativo();
            // The focus may be on a child of the named control, such as the editor of a combo box,
            // hence the ancestor test. The continue goes to the next step, while the break only
            // leaves the switch.
            if (!w || !ativo || (ativo != w && !w->isAncestorOf(ativo))) continue;
            break;
        }
        case TCondicaoTecla::BandeiraFalsa:
            // A property not set yet reads as false, so on Produtos the first Enter searches and
            // the next one edits while BuscaFeita stays true.
            if (!frame || frame->property(p.Controle.toLatin1().constData()).toBool()) continue;
            break;
        }
        // A tela pode ser liberada pelo tratador (troca enfileirada não libera,
        // mas um tratador pode processar eventos): a bandeira vai para a tela
        // que recebeu a tecla, se ela ainda existe.
        QPointer<QWidget> tela(frame);
        const bool agiu = ExecutaAcao(p.Rota, frame, caractere);
        // Set whatever agiu says, and after the action, so the flag ends up true even if the
        // handler changed it. setProperty creates the property when the screen does not declare
        // it.
        if (!p.LigaBandeira.isEmpty() && tela) tela->setProperty(p.LigaBandeira.toLatin1().constData(), true);
        return agiu;
    }
    return false;
}

// Runs a key's action directly, without an event and so without the button, character and
// next-field handling of TrataTecla.
bool TQuorTeclado::Executa(TTecla tecla)
{
    switch (tecla) {
    case TTecla::Esc: return ActionEscExecute();
    case TTecla::Cima: return ActionCimaExecute();
    case TTecla::Baixo: return ActionBaixoExecute();
    case TTecla::Enter: return ActionEnterExecute();
    case TTecla::CtrlEnter: return ActionCtrlEnterExecute();
    default: return ActionFExecute(int(tecla) - int(TTecla::F1) + 1);
    }
}

// Returns true on every path, so an Esc that gets here does not reach the focused control, even on
// a screen with no Esc route.
bool TQuorTeclado::ActionEscExecute()
{
    const TTelaId tela = m_host->TelaAtual();
    if (!m_host->Logado()) {
        // As configurações saem pelo botão delas, que pergunta antes de
        // deixar para trás o que foi digitado e não salvo.
        if (tela == TTelaId::Configuracoes) {
            ExecutaRota(RotaTecla(tela, TTecla::Esc));
            return true;
        }
        if (tela == TTelaId::Nenhuma) m_host->Fecha();
        // The screen is read again instead of using tela, because Fecha may have run just before.
        // On any other screen without a login, Esc does nothing.
        if (m_host->TelaAtual() == TTelaId::Login || m_host->TelaAtual() == TTelaId::Configuracoes) m_host->AtualizaLogin(false);
        return true;
    }
    // Tela de um subsistema que ainda não está no programa: não tem o botão
    // de fechar da tabela, e o Esc volta ao início.
    if (QWidget* frame = m_host->FrameAtual(); frame && frame->inherits("TTelaPendente")) {
        m_host->MostraInicio();
        return true;
    }
    ExecutaRota(RotaTecla(tela, TTecla::Esc));
    return true;
}

// Steps a focused combo box to the previous or next item. True means the combo had the focus,
// including at the first or last item, so the arrow does not go on to move the screen's grid.
bool TQuorTeclado::MoveCombo(int passo)
{
    QWidget* ativo = Ativo();
    auto* combo = qobject_cast<QComboBox*>(ativo);
    // In an editable combo box the focus is on its inner line edit, whose parent is the combo. The
    // next test rejects any other child.
    if (!combo && ativo) combo = qobject_cast<QComboBox*>(ativo->parentWidget());
    if (!combo || (ativo != combo && combo->lineEdit() != ativo)) return false;
    const int indice = combo->currentIndex();
    const int novo = indice + passo;
    // With nothing chosen the index is -1: Baixo selects item 0 if there is one, and Cima does
    // nothing. In an empty list -1 < -1 fails, so nothing is emitted.
    if ((passo < 0 && indice > 0) || (passo > 0 && indice < combo->count() - 1)) {
        // currentIndexChanged é o tratador de mudança das telas.
        combo->setCurrentIndex(novo);
        // Qt emits these two for a choice made by the user, not for setCurrentIndex, so they are
        // sent by hand to make the key behave like picking from the list.
        Q_EMIT combo->activated(novo);
        Q_EMIT combo->textActivated(combo->itemText(novo));
    }
    return true;
}

// The combo box goes first. After that the route's own result is returned, so "deixa" or a screen
// without an arrow route leaves the arrow to the control.
bool TQuorTeclado::ActionCimaExecute()
{
    if (MoveCombo(-1)) return true;
    return ExecutaRota(RotaTecla(m_host->TelaAtual(), TTecla::Cima));
}

bool TQuorTeclado::ActionBaixoExecute()
{
    if (MoveCombo(+1)) return true;
    return ExecutaRota(RotaTecla(m_host->TelaAtual(), TTecla::Baixo));
}

bool TQuorTeclado::ActionEnterExecute()
{
    // False here is what lets TrataTecla go on to EnterParaProximo. While the Enter action is
    // active the key is used even if the screen has no Enter route, and the focus does not move.
    if (!m_host->EnterAtivo()) return false;
    ExecutaRota(RotaTecla(m_host->TelaAtual(), TTecla::Enter));
    return true;
}

bool TQuorTeclado::ActionFExecute(int n)
{
    // Guards the precondition of TeclaFuncao. A function key with no route returns false and goes
    // on to the control.
    if (n < 1 || n > 12) return false;
    return ExecutaRota(RotaTecla(m_host->TelaAtual(), TeclaFuncao(n)));
}

bool TQuorTeclado::ActionCtrlEnterExecute()
{
    QWidget* foco = QApplication::focusWidget();
    if (!foco) foco = Ativo();
    // Memo editável: quebra de linha no lugar do texto selecionado.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(foco); memo && !memo->isReadOnly()) {
        QTextCursor c = memo->textCursor();
        c.insertText(QStringLiteral("\n"));
        // textCursor() returns a copy, so it is handed back to make the memo's own cursor follow
        // the insertion.
        memo->setTextCursor(c);
        return true;
    }
    if (auto* memo = qobject_cast<QTextEdit*>(foco); memo && !memo->isReadOnly()) {
        QTextCursor c = memo->textCursor();
        c.insertText(QStringLiteral("\n"));
        memo->setTextCursor(c);
        return true;
    }
    return ExecutaRota(RotaTecla(m_host->TelaAtual(), TTecla::CtrlEnter));
}

// Applies the character rules of the current screen. The caller learns the outcome from tecla: set
// to null when a rule used the character, unchanged when the control should receive it. The order
// is Antes, the disabled-control guard, the focus guard, then Regras.
void TQuorTeclado::FormKeyPress(QChar& tecla)
{
    const TCaracteresTela* t = CaracteresTela(m_host->TelaAtual());
    if (!t || tecla.isNull()) return;
    QWidget* frame = m_host->FrameAtual();
    QWidget* ativo = Ativo();
    auto comFoco = [&](const QString& nome) {
        QWidget* w = Componente(frame, nome);
        return w && ativo && (ativo == w || w->isAncestorOf(ativo));
    };
    auto executa = [&](const QList<TRegraCaractere>& regras) {
        for (const TRegraCaractere& r : regras) {
            if (!CaractereNaLista(r.Caracteres, tecla)) continue;
            // Returning true ends the search while tecla stays intact: a "5" typed on Caixa with
            // EditCod focused matches the digit rule but still goes into the box.
            if (!r.SeAtivo.isEmpty() && comFoco(r.SeAtivo)) return true; // o controle recebe o caractere
            // Copied before tecla is cleared, because a "(caractere)" route needs the original
            // character as its argument.
            const QChar digitado = tecla;
            tecla = QChar();
            ExecutaAcao(r.Rota, frame, digitado);
            return true;
        }
        return false;
    };
    if (executa(t->Antes)) return;
    if (!t->NadaSeDesabilitado.isEmpty()) {
        QWidget* w = Componente(frame, t->NadaSeDesabilitado);
        // A control that does not exist counts as disabled.
        if (!w || !w->isEnabled()) return;
    }
    if (!t->NadaSeFoco.isEmpty() && comFoco(t->NadaSeFoco)) return;
    executa(t->Regras);
}

// Moves the focus to the next field in tab order, as Tab would, but passing over check boxes and
// marked controls. False when EnterComoTab is off, when the focus is on a button, or when no other
// field qualifies; the Enter then goes to the control.
bool TQuorTeclado::EnterParaProximo(QWidget* foco)
{
    if (!EnterComoTab || !foco || !m_janela) return false;
    // Botões tratam o Enter eles mesmos (clique); a caixa de marcar não (a
    // barra de espaço a marca), e o Enter segue adiante dela.
    const bool marca = qobject_cast<QCheckBox*>(foco) != nullptr;
    if (!marca && (qobject_cast<TBotao*>(foco) || qobject_cast<QAbstractButton*>(foco))) return false;
    // The focus chain is a ring, so the search stops once it comes back to the starting control.
    for (QWidget* w = foco->nextInFocusChain(); w && w != foco; w = w->nextInFocusChain()) {
        // Widgets with a focus proxy are skipped, since focusing them would send the focus to
        // another widget.
        if (w->window() != m_janela.data() || w->focusProxy()) continue;
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // O Enter anda pelos campos de digitar: as caixas de marcar ficam
        // para o Tab.
        if (qobject_cast<QCheckBox*>(w)) continue;
        // Botão que a tela deixa só para o Tab: o Enter segue pelos campos.
        if (w->property(ForaDaVoltaDoEnter).toBool()) continue;
        // The Tab reason makes a line edit select its whole text, as when it is reached with Tab.
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

// The order decides who gets a key. A focused button comes first, so Space on it is not taken by
// the btnFecharVenda rule of Caixa. Then come action keys, typed characters, and last the Enter
// that moves on. Esc, arrows and F keys return at once, so they are not tried as characters.
bool TQuorTeclado::TrataTecla(QWidget* alvo, QKeyEvent* e)
{
    // The keypad flag is dropped so that the keypad's Enter and arrows count as unmodified keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // Enter ou Espaço num botão com o foco (alcançado pelo Tab): é o botão
    // que eles apertam, não a ação da tela nem o atalho de um caractere.
    if (mods == Qt::NoModifier && (enter || k == Qt::Key_Space)) {
        QWidget* foco = Ativo();
        if (BotaoDoTeclado(foco, enter)) {
            // O do programa atende aos dois; os do Qt, só ao Espaço: o Enter
            // os clica daqui.
            auto* b = qobject_cast<QAbstractButton*>(foco);
            // False delivers the key to the button itself. That covers Space on any button, and
            // Enter on one that is not a QAbstractButton.
            if (!enter || !b) return false;
            b->click();
            return true;
        }
    }
    if (mods == Qt::NoModifier) {
        if (k == Qt::Key_Escape) return ActionEscExecute();
        if (k == Qt::Key_Up) return ActionCimaExecute();
        if (k == Qt::Key_Down) return ActionBaixoExecute();
        // Qt numbers the function keys in sequence, so F3 gives 2 + 1 = 3.
        if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return ActionFExecute(k - Qt::Key_F1 + 1);
        if (enter && ActionEnterExecute()) return true;
    } else if (mods == Qt::ControlModifier && enter) {
        return ActionCtrlEnterExecute();
    }

    // Caracteres digitados (os atalhos com Ctrl, Alt e Meta não são caracteres).
    const QString texto = e->text();
    // Shift is allowed, since it produces capitals and signs. Text longer than one QChar, or empty
    // as for most non-printing keys, is not matched against the rules.
    if (texto.size() == 1 && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QChar c = texto.at(0);
        // Drops control characters such as Backspace (8), Tab (9), Enter (13) and Delete (127),
        // which must go to the control.
        if (c.unicode() >= 32 && c.unicode() != 127) {
            FormKeyPress(c);
            if (c.isNull()) return true;
        }
    }

    // Enter que nenhuma ação usou: próximo controle.
    if (enter && mods == Qt::NoModifier) {
        QWidget* foco = Ativo();
        // With no focus widget in the window, the search starts from the widget that received the
        // event.
        if (!foco) foco = alvo;
        return EnterParaProximo(foco);
    }
    return false;
}

// Entry point for every event of the application, so the cheap type test comes first. Only key
// events sent to widgets of this window are handled, and only while the window is enabled; a
// dialog has its own window() and keeps its keys.
bool TQuorTeclado::eventFilter(QObject* alvo, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride) return false;
    // The cast below is valid only for widgets, and an application filter also sees other objects,
    // such as the QWindow that gets the key first.
    if (!m_janela || !alvo->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(alvo);
    if (w->window() != m_janela.data() || !m_janela->isEnabled()) return false;
    auto* e = static_cast<QKeyEvent*>(evento);

    if (tipo == QEvent::ShortcutOverride) {
        // As teclas das ações são do roteamento: nenhum atalho da janela as toma.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const int k = e->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        const bool nossa = (mods == Qt::NoModifier
                            && (k == Qt::Key_Escape || k == Qt::Key_Up || k == Qt::Key_Down || enter
                                || (k >= Qt::Key_F1 && k <= Qt::Key_F12)))
                           || (mods == Qt::ControlModifier && enter);
        // Accepting the override makes Qt send the key as a normal KeyPress instead of firing a
        // shortcut, and that KeyPress is then routed. A key added as an action in TrataTecla must
        // be added to this test as well, or a window shortcut could take it.
        if (nossa) e->accept();
        return false;
    }

    // O evento não usado sobe para os pais: só a primeira entrega é roteada.
    if (evento == m_evento && m_receptor && m_receptor->parentWidget() == w) {
        m_receptor = w;
        return false;
    }
    m_evento = evento;
    m_receptor = w;

    try {
        return TrataTecla(w, e);
    } catch (...) {
        // Exceptions must not pass through Qt's event loop, so whatever a screen's handler throws
        // is passed on here. The key then counts as used and does not reach the control.
        TrataExcecaoEvento(std::current_exception());
        return true;
    }
}
