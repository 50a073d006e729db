// Tela de edição do CT-e: tomador e demais participantes (remetente,
// destinatário, expedidor e recebedor), com a busca no cadastro de clientes,
// a limpeza do grupo e a cor da inscrição estadual.
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/view.cte_cadastro.h"
#include "issuing/cte/model.cte_doc_ant.h"
#include "issuing/cte/view.cte_cadastro_apoio.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/model.cliente.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace CTCadastroTela;

// Builds the group box of one participant and stores its widgets in p, which the fill, clear, load
// and collect methods use afterwards. The five participants share this code; infixo decides the
// object names and which optional fields exist. Widgets are created first, then placed in the
// grid, then chained for Tab, then wired to their handlers, since each of these steps uses
// pointers set by the one before.
QGroupBox* TCTCadastroView::MontaParte(QWidget* pai, TParteCT& p, const QString& infixo, const QString& titulo)
{
    p.Infixo = infixo;
    p.Grupo = new QGroupBox(titulo, pai);
    const QString grupos[] = {QStringLiteral("GroupBoxTomador"), QStringLiteral("GroupBoxRemetente"),
                              QStringLiteral("GroupBoxDestinatario"), QStringLiteral("GroupBoxExpedidor"),
                              QStringLiteral("GroupBoxRecebedor")};
    // The number indexes the names above and also selects the optional fields further down: 0 is
    // the tomador, 1 the remetente, 2 the destinatario. Any infix that isn't recognised falls to
    // 4, the recebedor, so a new participant needs a branch here as well as a name in the array.
    const int n = infixo == QLatin1String("Toma")  ? 0
                  : infixo == QLatin1String("Rem")  ? 1
                  : infixo == QLatin1String("Dest") ? 2
                  : infixo == QLatin1String("Exp")  ? 3
                                                    : 4;
    p.Grupo->setObjectName(grupos[n]);
    QGroupBox* g = p.Grupo;
    auto* grade = GradeGrupo(g);
    // Joins type, infix and field, as in Edit + Rem + XNome = EditRemXNome. DefineHints looks the
    // widgets up by these names, so a change in the pattern silently drops their tooltips.
    auto nome = [&](const char* tipo, const char* campo) {
        return QString::fromLatin1(tipo) + infixo + QString::fromLatin1(campo);
    };
    auto edit = [&](const char* campo, int tamanho) {
        QLineEdit* e = Edit(g, nome("Edit", campo));
        // The limit holds for setText too, not just for typing: a razao social longer than 60
        // characters coming from the client record is cut at 60 in the field.
        e->setMaxLength(tamanho);
        return e;
    };
    // Os botões primeiro: estão no começo da primeira linha (a ordem de
    // criação é a do Tab).
    TParteCT* parte = &p;
    // The lambda keeps the address of the participant's struct and not a copy. Because it runs
    // only on the click, it sees the fields that are created further down, but the struct must
    // stay at the same address for as long as the button exists.
    p.btnBusca = VendasTela::Botao(g, nome("btnBusca", "Cliente"), QStringLiteral("Buscar"),
                                   QStringLiteral("Buscar Cliente"), [this, parte] { btnBuscaClienteClick(*parte); });
    p.btnLimpar = VendasTela::Botao(g, QStringLiteral("btnLimpar") + infixo, QStringLiteral("Limpar"),
                                    QStringLiteral("Limpar Cliente"), [this, parte] { btnLimparClick(*parte); });
    for (TBotao* b : {p.btnBusca, p.btnLimpar}) b->setMinimumHeight(24);
    p.CNPJCPF = edit("CNPJCPF", 20);
    p.IE = edit("IE", 20);
    p.XNome = edit("XNome", 60);
    // Just tomador and remetente have this field. For the others the pointer has to be null,
    // because the layout, the Tab chain, the filling and the clearing all test it before use.
    if (n <= 1) p.XFant = edit("XFant", 60);
    p.XLgr = edit("XLgr", 60);
    p.Nro = edit("Nro", 60);
    p.XCpl = edit("XCpl", 60);
    p.XBairro = edit("XBairro", 60);
    p.CEP = edit("CEP", 10);
    p.UF = Combo(g, nome("ComboBox", "UF"));
    p.XMun = Combo(g, nome("ComboBox", "XMun"));
    p.Fone = edit("Fone", 15);
    p.Email = edit("Email", 60);
    // Exists for tomador and destinatario, the two participants whose ISUF is read and written
    // directly in CarregaPartes and MontaPartes.
    if (n == 0 || n == 2) p.ISUF = edit("ISUF", 9);
    // O documento formatado, a IE de 14 dígitos e o telefone formatado
    // inteiros à vista.
    const QFontMetrics fm(p.CNPJCPF->font());
    // Measured with the field's own font, so the minimum width follows the font in use; the 16
    // extra pixels leave room around the text.
    p.CNPJCPF->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00.000.000/0000-00")) + 16);
    p.IE->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00000000000000")) + 16);
    p.Fone->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("(00) 00000-0000")) + 16);

    // Linha 0: botões, documento, IE, (indicador e SUFRAMA do tomador), razão e fantasia.
    auto* botoes = new QHBoxLayout();
    botoes->setSpacing(2);
    botoes->addWidget(p.btnBusca);
    botoes->addWidget(p.btnLimpar);
    grade->addLayout(botoes, 1, 0);
    int c = 1;
    Campo(grade, 0, c++, QStringLiteral("CNPJ / CPF"), p.CNPJCPF);
    Campo(grade, 0, c++, QStringLiteral("IE"), p.IE);
    if (n == 0) {
        ComboBoxIndIEToma = Combo(g, QStringLiteral("ComboBoxIndIEToma"));
        Campo(grade, 0, c++, QStringLiteral("Indicador IE"), ComboBoxIndIEToma);
    }
    if (p.ISUF) Campo(grade, 0, c++, QStringLiteral("Inscrição SUFRAMA"), p.ISUF);
    if (p.XFant) {
        Campo(grade, 0, c, QStringLiteral("Razão"), p.XNome, 2);
        // The width closes the line at column 8, since c + 2 + (7 - c) = 9. For the tomador c is
        // 5, so Fantasia starts at 7 and takes 2 columns; for the remetente c is 3, so it starts
        // at 5 and takes 4.
        Campo(grade, 0, c + 2, QStringLiteral("Fantasia"), p.XFant, 7 - c);
    } else {
        // Without Fantasia, Razão takes all that is left: 5 columns for the destinatario (c = 4),
        // 6 for expedidor and recebedor (c = 3).
        Campo(grade, 0, c, QStringLiteral("Razão"), p.XNome, 9 - c);
    }
    // Linha 1: endereço.
    Campo(grade, 1, 0, QStringLiteral("Logradouro"), p.XLgr, 3);
    Campo(grade, 1, 3, QStringLiteral("Número"), p.Nro);
    Campo(grade, 1, 4, QStringLiteral("Complemento"), p.XCpl, 2);
    Campo(grade, 1, 6, QStringLiteral("Bairro"), p.XBairro, 3);
    // Linha 2: CEP, UF, município, telefone e e-mail.
    Campo(grade, 2, 0, QStringLiteral("CEP"), p.CEP);
    Campo(grade, 2, 1, QStringLiteral("UF"), p.UF);
    Campo(grade, 2, 2, QStringLiteral("Município"), p.XMun, 3);
    Campo(grade, 2, 5, QStringLiteral("Telefone"), p.Fone);
    Campo(grade, 2, 6, QStringLiteral("Email"), p.Email, 3);
    for (int i = 0; i < 9; ++i) grade->setColumnStretch(i, 1);

    // A ordem do Tab segue a da tela.
    QWidget* ordem[] = {p.btnBusca, p.btnLimpar, p.CNPJCPF, p.IE};
    for (int i = 0; i + 1 < 4; ++i) setTabOrder(ordem[i], ordem[i + 1]);
    QWidget* ultimo = p.IE;
    // Null entries are fields this participant doesn't have. They are skipped without moving
    // ultimo, so the chain closes over the gap: for the expedidor, Tab goes from IE to XNome and
    // from XNome to XLgr.
    for (QWidget* w : QList<QWidget*>{n == 0 ? static_cast<QWidget*>(ComboBoxIndIEToma) : nullptr, p.ISUF, p.XNome,
                                      p.XFant, p.XLgr, p.Nro, p.XCpl, p.XBairro, p.CEP, p.UF, p.XMun, p.Fone, p.Email}) {
        if (!w) continue;
        setTabOrder(ultimo, w);
        ultimo = w;
    }

    // The plain name is the view's own LigaSaida, which takes a method of the base view. The calls
    // written with :: use the free function, which takes a lambda and so can carry the
    // participant.
    LigaSaida(p.CNPJCPF, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaTecla(p.CNPJCPF, &TPadraoView::PadraoDocKeyPress);
    ::LigaSaida(p.IE, [this, parte](QObject*) { EditIEExit(*parte); });
    // Letras passam (em maiúsculas) para que "ISENTO" possa ser digitado.
    if (n != 0) LigaTecla(p.IE, &TPadraoView::PadraoDocKeyPress);
    for (QLineEdit* e : {p.XNome, p.XFant, p.XLgr, p.Nro, p.XCpl, p.XBairro})
        if (e) LigaSaida(e, &TPadraoView::PadraoTextoExit);
    LigaSaida(p.CEP, &TPadraoView::PadraoCEP_Exit);
    LigaTecla(p.CEP, &TPadraoView::PadraoNumeroKeyPress);
    ::LigaSaida(p.UF, [this, parte](QObject*) { ComboBoxUFExit(*parte); });
    // A UF trocada troca a lista na hora (e tira o município de outra UF).
    connect(p.UF, &QComboBox::currentTextChanged, this, [this, parte] { ComboBoxUFExit(*parte); });
    LigaSaida(p.Fone, &TPadraoView::PadraoFoneExit);
    LigaTecla(p.Fone, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(p.Email, &TPadraoView::PadraoTextoLivreExit);
    if (p.ISUF) {
        LigaSaida(p.ISUF, &TPadraoView::PadraoNumeroVazioExit);
        if (n == 2) LigaTecla(p.ISUF, &TPadraoView::PadraoNumeroKeyPress);
    }
    // activated is emitted only when the user chooses an item. Selecting the indicator by code, as
    // the client search and the loading of a CT-e do, therefore doesn't reach HabilitaPartilha.
    // The UF's currentTextChanged is different: it also fires on changes made by code.
    if (n == 0)
        connect(ComboBoxIndIEToma, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxIndIETomaChange(); });
    return g;
}

// Builds the tab with three of the five participants. Tomador and remetente aren't created here,
// yet CarregaPartes and the MontaPartes that takes a CT use them, so they must be built before
// either one runs. That overload shares this name but does the opposite job: it reads the screen
// into the CT.
QWidget* TCTCadastroView::MontaPartes()
{
    // Created without a parent, so whoever receives it has to place it in a container that becomes
    // its owner.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetPartes"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(2);
    arranjo->setContentsMargins(4, 2, 4, 2);
    GroupBoxDestinatario = MontaParte(aba, Dest, QStringLiteral("Dest"), QStringLiteral("Destinatário"));
    GroupBoxExpedidor = MontaParte(aba, Exp, QStringLiteral("Exp"), QStringLiteral("Expedidor"));
    GroupBoxRecebedor = MontaParte(aba, Rec, QStringLiteral("Rec"), QStringLiteral("Recebedor"));
    for (QGroupBox* g : {GroupBoxDestinatario, GroupBoxExpedidor, GroupBoxRecebedor}) arranjo->addWidget(g);
    arranjo->addStretch(1);
    return aba;
}

// --- busca, limpeza e conferências ------------------------------------------------------------

void TCTCadastroView::btnBuscaClienteClick(TParteCT& parte)
{
    // BuscaCliente() returns the search function, and the second pair of parentheses runs it. With
    // no function set, or a result of zero or less, nothing on the screen changes.
    const int id = BuscaCliente() ? BuscaCliente()() : 0;
    if (id <= 0) return;
    auto cliente = NovoClienteModel()->find(id);
    if (!cliente || cliente->GetID() <= 0) return;
    PreencheParte(parte, cliente);
}

// Copies the client record over the participant's fields. The order matters at the end: UF first,
// then the list of municipalities, then the choice in that list, and the IE colour last, because
// it depends on both IE and UF.
void TCTCadastroView::PreencheParte(TParteCT& p, const std::shared_ptr<ICliente>& cliente)
{
    p.CNPJCPF->setText(Tools->FormataCNPJCPF(cliente->GetDOCUMENTO()));
    p.IE->setText(cliente->GetIE());
    p.XNome->setText(cliente->GetRAZAO());
    // Só tomador e remetente têm o nome fantasia no leiaute.
    if (p.XFant) p.XFant->setText(cliente->GetFANTASIA());
    p.Fone->setText(cliente->GetTEL1());
    p.Email->setText(cliente->GetEMAIL());
    p.XLgr->setText(cliente->GetLOGRADOURO());
    p.Nro->setText(cliente->GetNUMERO());
    p.XCpl->setText(cliente->GetCOMPLEMENTO());
    p.XBairro->setText(cliente->GetBAIRRO());
    // A CEP of zero counts as not informed; the field is cleared so that the previous client's CEP
    // doesn't remain.
    if (cliente->GetCEP() > 0)
        p.CEP->setText(Tools->FormataCEP(cliente->GetCEP()));
    else
        p.CEP->clear();
    if (!cliente->GetUF().trimmed().isEmpty()) {
        // The UF's change signal already reloads the municipalities, but it doesn't fire when the
        // UF stays the same; the explicit call that follows covers that case before the
        // municipality is chosen.
        NFCadastroTela::LocalizaNoCombo(p.UF, cliente->GetUF());
        ComboBoxUFExit(p);
        // Pelo código do IBGE: o nome gravado no cliente pode não ser o da lista.
        NFCadastroTela::EscolheMunicipio(p.XMun, cliente->GetCOD_MUNIC(), cliente->GetMUNICIPIO());
    }
    // O indicador escolhido pela busca não conta como mudança do usuário: a
    // partilha só é refeita quando o usuário muda o indicador ou as UFs.
    if (&p == &Toma && cliente->GetINDIEDEST() > 0) SelecionaID(ComboBoxIndIEToma, cliente->GetINDIEDEST());
    ColoreIE(p.IE, p.UF);
}

void TCTCadastroView::btnLimparClick(TParteCT& p)
{
    // These two fields can carry a validation colour. Clearing by code doesn't go through the exit
    // handlers, so the background is put back to the default here.
    for (QLineEdit* e : {p.CNPJCPF, p.IE}) {
        e->clear();
        DefineCorFundo(e, QColor());
    }
    for (QLineEdit* e : {p.XNome, p.XFant, p.Fone, p.Email, p.XLgr, p.Nro, p.XCpl, p.XBairro, p.CEP})
        if (e) e->clear();
    p.UF->setCurrentIndex(-1);
    // Comes after the UF on purpose: dropping the UF can fire its change handler, which works on
    // this same list, and clearing last leaves it empty.
    p.XMun->clear();
    // O SUFRAMA do tomador vai junto; o do destinatário fica.
    if (&p == &Toma) p.ISUF->clear();
}

// Runs on leaving the UF, on each change of its text and by direct call when filling or loading,
// so it can run more than once for the same UF.
void TCTCadastroView::ComboBoxUFExit(TParteCT& p)
{
    CarregaMunicipios(p.UF, p.XMun);
}

void TCTCadastroView::EditIEExit(TParteCT& p)
{
    // "ISENTO" fica como foi digitado; o resto vira só dígitos.
    p.IE->setText(LimpaIEDocAnt(p.IE->text()));
    ColoreIE(p.IE, p.UF);
}

// Shows by the background whether the IE fits the UF, whose check rule differs from state to
// state. It only paints: the text isn't changed and nothing is blocked. With either one empty
// there is nothing to check, and the colour returns to the default.
void TCTCadastroView::ColoreIE(QLineEdit* edit, QComboBox* uf)
{
    const QString ie = Tools->LimpaDoc(edit->text());
    const QString sigla = uf->currentText().trimmed();
    if (ie.isEmpty() || sigla.isEmpty()) {
        DefineCorFundo(edit, QColor());
        return;
    }
    DefineCorFundo(edit, NovoDoxTools()->ValidaIE(sigla, ie) ? CorCampoValido : CorCampoInvalido);
}

void TCTCadastroView::ComboBoxIndIETomaChange()
{
    HabilitaPartilha();
}

// --- carga e coleta ---------------------------------------------------------------------------

// Os campos de um participante no CT têm o prefixo da parte (TOMA_, REM_, ...).
#define BALVEX_CT_CARREGA_PARTE(P, parte)                                                                             \
    do {                                                                                                              \
        (parte).CNPJCPF->setText(Tools->FormataCNPJCPF(ct->Get##P##CNPJCPF()));                                      \
        (parte).IE->setText(ct->Get##P##IE());                                                                        \
        (parte).XNome->setText(ct->Get##P##XNOME());                                                                  \
        (parte).XLgr->setText(ct->Get##P##XLGR());                                                                    \
        (parte).Nro->setText(ct->Get##P##NRO());                                                                      \
        (parte).XCpl->setText(ct->Get##P##XCPL());                                                                    \
        (parte).XBairro->setText(ct->Get##P##XBAIRRO());                                                              \
        if (ct->Get##P##CEP() > 0)                                                                                    \
            (parte).CEP->setText(Tools->FormataCEP(ct->Get##P##CEP()));                                               \
        else                                                                                                          \
            (parte).CEP->clear();                                                                                     \
        NFCadastroTela::LocalizaNoCombo((parte).UF, ct->Get##P##UF());                                                \
        ComboBoxUFExit(parte);                                                                                        \
        NFCadastroTela::EscolheMunicipio((parte).XMun, ct->Get##P##CMUN(), ct->Get##P##XMUN());                      \
        (parte).Fone->setText(Tools->FormataFone(ct->Get##P##FONE()));                                                \
        (parte).Email->setText(ct->Get##P##EMAIL());                                                                  \
    } while (false)

// P is glued to the accessor names, so with TOMA_ the first line becomes ct->SetTOMA_CNPJCPF. It
// needs a variable called ct in the calling method. Texts go as they are on screen, punctuation
// included; CEP alone is reduced to a number. Name and code of the municipality come from the same
// combo, and the code is 0 when no item is selected or its data is negative. Fantasia and SUFRAMA
// stay out because not every participant has them.
#define BALVEX_CT_MONTA_PARTE(P, parte)                                                                               \
    do {                                                                                                              \
        ct->Set##P##CNPJCPF((parte).CNPJCPF->text());                                                                 \
        ct->Set##P##IE((parte).IE->text());                                                                           \
        ct->Set##P##XNOME((parte).XNome->text());                                                                     \
        ct->Set##P##XLGR((parte).XLgr->text());                                                                       \
        ct->Set##P##NRO((parte).Nro->text());                                                                         \
        ct->Set##P##XCPL((parte).XCpl->text());                                                                       \
        ct->Set##P##XBAIRRO((parte).XBairro->text());                                                                 \
        ct->Set##P##CEP(Tools->SoNumerosInt((parte).CEP->text()));                                                    \
        ct->Set##P##UF((parte).UF->currentText());                                                                    \
        ct->Set##P##XMUN((parte).XMun->currentText());                                                                \
        ct->Set##P##CMUN((parte).XMun->currentIndex() >= 0 ? std::max(0, (parte).XMun->currentData().toInt()) : 0);   \
        ct->Set##P##FONE((parte).Fone->text());                                                                       \
        ct->Set##P##EMAIL((parte).Email->text());                                                                     \
    } while (false)

// Brings the participants from the CT to the screen, the reverse of MontaPartes(ct). A field added
// to one of them has to go into the other too, or it would be shown and not saved, or saved and
// not shown.
void TCTCadastroView::CarregaPartes(const std::shared_ptr<ICT>& ct)
{
    BALVEX_CT_CARREGA_PARTE(TOMA_, Toma);
    Toma.XFant->setText(ct->GetTOMA_XFANT());
    Toma.ISUF->setText(ct->GetTOMA_ISUF());
    SelecionaID(ComboBoxIndIEToma, ct->GetINDIETOMA());
    BALVEX_CT_CARREGA_PARTE(REM_, Rem);
    Rem.XFant->setText(ct->GetREM_XFANT());
    BALVEX_CT_CARREGA_PARTE(DEST_, Dest);
    Dest.ISUF->setText(ct->GetDEST_ISUF());
    BALVEX_CT_CARREGA_PARTE(EXP_, Exp);
    BALVEX_CT_CARREGA_PARTE(REC_, Rec);
    // Done once at the end, since loading by code doesn't trigger the IE's exit handler;
    // participants without IE or UF get the default background.
    for (TParteCT* p : {&Toma, &Rem, &Dest, &Exp, &Rec}) ColoreIE(p->IE, p->UF);
}

// Only copies: it validates nothing and leaves the screen as it is. Every participant is written,
// even a blank one, so a group cleared on the screen also overwrites the old data in the CT.
void TCTCadastroView::MontaPartes(const std::shared_ptr<ICT>& ct)
{
    BALVEX_CT_MONTA_PARTE(TOMA_, Toma);
    ct->SetTOMA_XFANT(Toma.XFant->text());
    ct->SetTOMA_ISUF(Toma.ISUF->text());
    ct->SetINDIETOMA(int16_t(IDEscolhido(ComboBoxIndIEToma)));
    BALVEX_CT_MONTA_PARTE(REM_, Rem);
    ct->SetREM_XFANT(Rem.XFant->text());
    BALVEX_CT_MONTA_PARTE(DEST_, Dest);
    ct->SetDEST_ISUF(Dest.ISUF->text());
    BALVEX_CT_MONTA_PARTE(EXP_, Exp);
    BALVEX_CT_MONTA_PARTE(REC_, Rec);
}

#undef BALVEX_CT_CARREGA_PARTE
#undef BALVEX_CT_MONTA_PARTE
