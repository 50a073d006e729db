/*
 * Runs the main window, from start-up to exit, with its menus, status bar, waiting panel and an
 * area that holds one screen at a time. The constructor registers the window in global hooks,
 * builds the widgets and then starts the services and the start-up thread; TerminaCarregando gives
 * the warnings and opens the login. AtualizaLogin sets the menus from the login and the rights.
 * AbreTela queues a change of screen, and TrocaTela carries it out, using up hand-over fields such
 * as IDTela. Closing passes through closeEvent, which may first run a backup in another thread.
 */
#include "app/view.principal.h"

#include <cstdio>
#include <unistd.h>

#include "data/QuorCore.h"
#include "platform/ArquivoPrivado.h"
#include "data/QuorPermissoes.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/QuorTeclado.h"
#include "app/libTecladoPrincipal.h"
#include "widgets/QuorJanelaTela.h"
#include "widgets/QuorControles.h"
#include "widgets/QuorForaDaTela.h"
#include "data/QuorProgresso.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "app/libReiniciador.h"
#include "app/thread.inicio.h"
#include "widgets/view.padrao.h"
#include "app/view.sobre.h"
#include "data/QuorDB.h"
#include "data/thread.restaura.h"
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/view.cte.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/view.mdf_janela.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contabilidade.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/view.gerador_chaves_fiscais.h"
#include "purchases/model.entrada_xml.h"
#include "issuing/nfe/view.nf_lista.h"
#include "masterdata/model.produto.h"
#include "platform/PastaPrograma.h"
#include "pos/view.janelas_caixa.h"
#include "restaurant/view.pizza.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

// Set by the constructor and cleared by the destructor if it still points to the same window, so
// users have to test it for null.
TPrincipalView* PrincipalView = nullptr;

namespace {

const QString ClassePrincipalView = QStringLiteral("TPrincipalView");
const QString CR = QString(QChar(13));

bool ModeloAtivo(int modelo)
{
    // The local copy of the shared pointer keeps the configuration object alive while it is read.
    // Without a configuration, or for a model not listed below, the answer is that the model is
    // off.
    const std::shared_ptr<IConfig> c = Config;
    if (!c) return false;
    switch (modelo) {
    case 55: return c->GetNFAtiva55();
    case 65: return c->GetNFAtiva65();
    case 57: return c->GetNFAtiva57();
    case 58: return c->GetNFAtiva58();
    case 67: return c->GetNFAtiva67();
    default: return false;
    }
}

// Contagens de documentos (as mesmas consultas dos modelos de NF, CT-e e MDF-e).
int ContaPendentesNF(int modelo)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM NF WHERE MODELO = :MODELO AND SITUACAO IN (0, 1, 3)"));
    db.Query.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    db.Query.Open();
    // COUNT returns one row even when nothing matches, so the field is read without testing Eof.
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

int ContaPendentesCT(int modelo)
{
    return NovoCTModel()->pendentes(modelo);
}

int ContaMDFTransmitindo()
{
    TQuorDB db;
    // This count has no label on the background; it feeds the start-up warning through
    // TextoMDFTransmitindo.
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM MDFE WHERE SITUACAO = 1"));
    db.Query.Open();
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

int ContaMDFNaoEncerrados(int dias)
{
    // O "hoje" é o da UF do emitente, não o do relógio da máquina.
    return NovoMDFModel()->contaNaoEncerrados(dias);
}

// Nome do vendedor (o mesmo que o modelo de vendedores devolve).
QString NomeVendedor(int id)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT ID, NOME, ATIVO FROM VENDEDORES WHERE ID = :ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    db.Query.Open();
    // An id without a seller gives an empty name, and the status panel then shows just its
    // caption.
    return db.Query.Eof() ? QString() : db.Query.FieldByName(QStringLiteral("NOME")).AsString();
}

// Conferência mensal do pacote da contabilidade do CT-e (a da NF é do
// controlador de NF).
void VerificaContabilidadeCT()
{
    NovoCTController()->VerificaContabilidade();
}

// Data de vencimento do certificado A1 (arquivo PFX) lida pela camada de
// segurança do motor fiscal; false quando não foi possível ler (senha errada,
// arquivo estragado).
bool LeVencimentoCertificado(const QString& arquivo, const QString& senha, QDateTime& vencimento)
{
    // A failure at any step becomes false and leaves vencimento untouched, so
    // AtualizaVencimentoCertificado keeps the date already stored.
    try {
        TDFeSSL ssl;
        // The library, the file and the password have to be set before CarregarCertificado, which
        // works with them.
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetArquivoPFX(arquivo);
        ssl.SetSenha(senha);
        ssl.CarregarCertificado();
        const QDateTime d = ssl.CertDataVenc();
        if (!d.isValid()) return false;
        vencimento = d;
        return true;
    } catch (...) {
        return false;
    }
}

// Quadro da animação de carregamento: 12 pontos em círculo, um aceso.
QPixmap DesenhaQuadro(int passo, int total)
{
    QPixmap p(320, 180);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QPointF centro(160, 90);
    for (int i = 0; i < total; ++i) {
        // Subtracting a quarter turn puts point 0 at the top, at (160, 40) for the radius of 50.
        // As y grows downwards, the following points go clockwise.
        const double angulo = 2 * M_PI * i / total - M_PI / 2;
        const QPointF ponto = centro + QPointF(std::cos(angulo) * 50, std::sin(angulo) * 50);
        // Tells how many steps ago this point was the lit one, wrapping round the circle: with
        // passo 0, i 10 and total 11 it is (0 - 10 + 11) % 11 = 1. Adding total keeps the
        // remainder from being negative.
        const int distancia = (passo - i + total) % total;
        QColor cor(0x19, 0x76, 0xD2);
        // The trail fades by 45 per step: distance 0 gives 255, distance 1 gives 210, and distance
        // 5 would give 30 but is held at 40, so that no point disappears.
        cor.setAlpha(std::max(40, 255 - distancia * 45));
        g.setBrush(cor);
        g.setPen(Qt::NoPen);
        g.drawEllipse(ponto, 9, 9);
    }
    return p;
}

// Imagens da tela inicial: quadro arredondado com a cor e o nome da função.
QList<QPixmap> DesenhaImagens150()
{
    struct Imagem {
        int Indice;
        const char* Texto;
        QColor Cor;
    };
    const Imagem imagens[] = {
        {0, "PDV", QColor(0x19, 0x76, 0xD2)},        {1, "Produtos", QColor(0x00, 0x89, 0x7B)},
        {11, "Clientes", QColor(0x39, 0x49, 0xAB)},  {12, "Vendas", QColor(0x43, 0xA0, 0x47)},
        {13, "Despesas", QColor(0xE5, 0x39, 0x35)},  {14, "Balanço", QColor(0x6D, 0x4C, 0x41)},
        {15, "Contas\na Pagar", QColor(0xF4, 0x51, 0x1E)}, {16, "NFC-e\n65", QColor(0x8E, 0x24, 0xAA)},
        {17, "NF-e\n55", QColor(0x5E, 0x35, 0xB1)},  {18, "MDF-e\n58", QColor(0x00, 0x83, 0x8F)},
        {19, "CT-e\n57", QColor(0x54, 0x6E, 0x7A)},  {20, "CT-e OS\n67", QColor(0x37, 0x47, 0x4F)},
        {21, "Mesas", QColor(0xC6, 0x28, 0x28)},
    };
    QList<QPixmap> lista;
    // The 22 positions are first filled with transparent pictures, so that a picture can be
    // reached by its fixed index. Positions 2 to 10 have no entry in the table and stay blank.
    for (int i = 0; i <= 21; ++i) {
        QPixmap p(146, 146);
        p.fill(Qt::transparent);
        lista << p;
    }
    for (const Imagem& im : imagens) {
        // The reference makes the painter draw in the list's own pixmap. The painter ends with
        // each turn of the loop, before the list is returned.
        QPixmap& p = lista[im.Indice];
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(im.Cor);
        g.drawRoundedRect(QRectF(4, 4, 138, 138), 18, 18);
        QFont f = g.font();
        f.setPixelSize(22);
        f.setBold(true);
        g.setFont(f);
        g.setPen(Qt::white);
        g.drawText(QRectF(4, 4, 138, 138), Qt::AlignCenter, QString::fromUtf8(im.Texto));
    }
    return lista;
}

// Caminho de execução no ponto em que o erro foi tratado (os quadros acima
// deste tratador), um quadro por linha, com os nomes de C++ legíveis quando
// a tabela de símbolos os tem.
QStringList CaminhoExecucao(int pulaQuadros)
{
    void* enderecos[64];
    // At most 64 frames are collected. The first pulaQuadros entries, the innermost ones, are left
    // out of the result.
    const int n = backtrace(enderecos, 64);
    QStringList linhas;
    char** simbolos = backtrace_symbols(enderecos, n);
    for (int i = pulaQuadros; i < n; ++i) {
        // backtrace_symbols returns null when it cannot get memory; the raw address in hexadecimal
        // is used in that case, so the report still has its lines.
        QString linha = simbolos ? QString::fromLocal8Bit(simbolos[i])
                                 : QStringLiteral("0x%1").arg(quintptr(enderecos[i]), 0, 16);
        // "arquivo(nome+0x12) [0x...]": troca o nome pelo nome legível.
        const qsizetype a = linha.indexOf(QLatin1Char('('));
        const qsizetype mais = linha.indexOf(QLatin1Char('+'), a + 1);
        // Needs at least one character between the bracket and the plus sign. In "prog(+0x1a)" the
        // plus follows the bracket directly, there is no name to translate, and the line stays as
        // it came.
        if (a >= 0 && mais > a + 1) {
            const QByteArray nome = linha.mid(a + 1, mais - a - 1).toLocal8Bit();
            int estado = 0;
            char* legivel = abi::__cxa_demangle(nome.constData(), nullptr, nullptr, &estado);
            // Names that are not C++ ones, such as main, make the call report an error, and the
            // original text is kept.
            if (estado == 0 && legivel) linha = linha.left(a + 1) + QString::fromLocal8Bit(legivel) + linha.mid(mais);
            // The readable name is allocated with malloc, so it goes back through free; a null
            // pointer is accepted.
            std::free(legivel);
        }
        linhas << linha;
    }
    // One call is enough: backtrace_symbols returns the table and its strings as a single block.
    std::free(simbolos);
    return linhas;
}

// Picture numbers of the waiting animation: 36 - 26 + 1 = 11 frames. The same numbers index
// m_quadros and are kept in the ImageIndex property.
constexpr int PrimeiroQuadro = 26;
constexpr int UltimoQuadro = 36;

} // namespace

// --- criação ----------------------------------------------------------------------

TPrincipalView::TPrincipalView(QWidget* pai, bool iniciaCarregamento)
    : QMainWindow(pai)
{
    InstalaTraducoesQt();
    InstalaRegrasDosControles();
    // From here on other code can reach this window although its widgets do not exist yet, which
    // is why MostraTituloCarregando and MostraDescricaoCarregando test their labels for null.
    PrincipalView = this;
    DefineNavegacao(this);
    DefineNavegador(this);
    DefineAvisosJanela(this);
    // Os fluxos de NF (também os do caixa) trocam de tela e ligam a camada
    // "Carregando" por esta janela.
    if (!JanelaNF()) DefineJanelaNF(NovaJanelaNFPrincipal());
    // An object registered before this window was created is left in force.
    if (!JanelaCT()) DefineJanelaCT(NovaJanelaCTPrincipal());
    // E as operações do MDF-e, com o diálogo do encerramento.
    if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
    // A busca por CEP e o combo de municípios das telas leem o banco.
    if (!FonteMunicipios()) {
        // The member remembers the source made here, so that the destructor withdraws this one and
        // not another set later.
        m_fonteMunicipios = NovaFonteMunicipiosBanco();
        DefineFonteMunicipios(m_fonteMunicipios);
    }
    setObjectName(QStringLiteral("PrincipalView"));
    setWindowTitle(QStringLiteral("Velmarde Balvex 2027"));
    AjustaJanelaNaTela(this);
    // The clock, the exit call, the scale export and the key generator are replaceable functions,
    // and the methods below go through them. They must be in place before FormCreate, which
    // already calls Agora to fill InicioSessao.
    Agora = [] { return QDateTime::currentDateTime(); };
    // CodigoSaida is read when the program ends, not here, so a value set later still counts.
    AoTerminarAplicacao = [this] { QCoreApplication::exit(CodigoSaida); };
    GeraArquivoBalanca = [](QString& arquivo, int& quantidade) {
        return NovoProdutoModel()->GerarArquivoBalanca(arquivo, quantidade);
    };
    GeradorChaves = [this](int& id, int& modelo) { return ExecutaGeradorChavesFiscais(id, modelo, this); };

    // O reiniciador vem com a janela e espera a instância anterior terminar
    // antes de a criação tocar no banco ou nos arquivos do programa.
    Reiniciador = new TReiniciador(this);
    // Both callbacks are set before Loaded(). One marks the exit as confirmed and releases the
    // database connections; the other ends the application loop.
    Reiniciador->OnAntesReiniciar = [this](QObject* sender) { ReiniciadorAntesReiniciar(sender); };
    Reiniciador->TerminaAplicacao = [this] { TerminaAplicacao(); };
    CriaComponentes();
    // IniciaQuor, IniciaConfig and IniciaDox run inside FormCreate, so FormCreate has to stay
    // after this call.
    Reiniciador->Loaded();

    FormCreate(iniciaCarregamento);
}

TPrincipalView::~TPrincipalView()
{
    // The timers stop first: their handlers write to labels, menus and the title, which are about
    // to go away.
    TimerCarregando->stop();
    TimerSuporte->stop();
    TimerVirada->stop();
    // The open screen goes before the registrations below are withdrawn, so its destructor can
    // still use them. With no screen open this deletes a null pointer, which does nothing.
    delete FrameAtual.data();
    // Registrations that can be compared are withdrawn while they still belong to this window; one
    // that has replaced them stays in force.
    if (PainelCarregando() == this) {
        DefinePainelCarregando(nullptr);
        DefineEsperaForaDaJanela(nullptr);
    }
    if (PainelTelas() == PanelViews) DefinePainelTelas(nullptr);
    if (ImagensBotoes24() == ImageList24) DefineImagensBotoes24(nullptr);
    // This handler and the next one are lambdas that capture this, so they must not outlive the
    // window.
    DefineTratadorExcecaoEvento(nullptr);
    DefineAoLiberarSuporte(nullptr);
    if (PrincipalView == this) PrincipalView = nullptr;
    if (Navegacao() == this) DefineNavegacao(nullptr);
    if (Navegador() == this) DefineNavegador(nullptr);
    if (AvisosJanela() == this) DefineAvisosJanela(nullptr);
    if (m_fonteMunicipios && FonteMunicipios() == m_fonteMunicipios) DefineFonteMunicipios(nullptr);
}

// Builds the fixed widgets, timers and image lists, and registers them globally at the end, when
// what the registrations point to exists. AtualizaLogin and Carregando, called from FormCreate,
// depend on everything made here.
void TPrincipalView::CriaComponentes()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelCentral"));
    setCentralWidget(central);
    auto* arranjo = new QVBoxLayout(central);
    arranjo->setContentsMargins(0, 0, 0, 0);

    // Painel das telas: sem arranjo próprio, a tela ocupa o painel inteiro e
    // cobre o fundo (logo e rótulos).
    // O painel fica numa área de rolagem: numa janela menor que a tela
    // (1024x600) a tela rola em vez de cortar os botões; com espaço, o painel
    // ocupa a área inteira e não há barra nenhuma.
    ScrollViews = new QScrollArea(central);
    ScrollViews->setObjectName(QStringLiteral("ScrollViews"));
    ScrollViews->setFrameShape(QFrame::NoFrame);
    ScrollViews->setWidgetResizable(true);
    // Created without a parent because setWidget hands the ownership to the scroll area.
    PanelViews = new QWidget();
    PanelViews->setObjectName(QStringLiteral("PanelViews"));
    ScrollViews->setWidget(PanelViews);
    arranjo->addWidget(ScrollViews);
    // The background has no layout tying it to PanelViews, so eventFilter gives it the new size
    // whenever the panel is resized.
    PanelViews->installEventFilter(this);

    auto* fundo = new QWidget(PanelViews);
    fundo->setObjectName(QStringLiteral("FundoViews"));
    auto* arranjoFundo = new QVBoxLayout(fundo);
    arranjoFundo->setContentsMargins(8, 8, 8, 8);
    arranjoFundo->setSpacing(2);
    // This stretch and the one after the logo share the free height: the logo stays in the middle
    // and the labels gather at the bottom.
    arranjoFundo->addStretch(1);
    ImageLogo = new QLabel(fundo);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(400, 400);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setText(QStringLiteral("Velmarde\nBalvex"));
    QFont fonteLogo = ImageLogo->font();
    fonteLogo.setPointSize(44);
    fonteLogo.setBold(true);
    ImageLogo->setFont(fonteLogo);
    ImageLogo->setStyleSheet(QStringLiteral("color: #C8D6E5;"));
    arranjoFundo->addWidget(ImageLogo, 0, Qt::AlignCenter);
    arranjoFundo->addStretch(1);

    auto rotulo = [&](const char* nome, const QColor& cor) {
        auto* l = new QLabel(fundo);
        l->setObjectName(QString::fromLatin1(nome));
        QFont f(QStringLiteral("Segoe UI Semibold"));
        f.setBold(true);
        f.setPixelSize(15);
        l->setFont(f);
        l->setFixedHeight(19);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, cor);
        l->setPalette(pal);
        // The labels start hidden; AtualizaPendentes, AtualizaContingencia and AvisaCertificado
        // show them when there is something to tell.
        l->hide();
        arranjoFundo->addWidget(l);
        return l;
    };
    const QColor vermelho(0xC0, 0x00, 0x00);
    LabelCertificado = rotulo("LabelCertificado", QColor(0x00, 0x00, 0xFF));
    LabelNFPendentes = rotulo("LabelNFPendentes", vermelho);
    LabelNFCPendentes = rotulo("LabelNFCPendentes", vermelho);
    LabelCTPendentes = rotulo("LabelCTPendentes", vermelho);
    LabelCTOSPendentes = rotulo("LabelCTOSPendentes", vermelho);
    LabelMDFNaoEncerrados = rotulo("LabelMDFNaoEncerrados", vermelho);
    LabelNFCContingencia = rotulo("LabelNFCContingencia", vermelho);

    StatusBarPrincipal = new QStatusBar(this);
    StatusBarPrincipal->setObjectName(QStringLiteral("StatusBarPrincipal"));
    StatusBarPrincipal->setFixedHeight(23);
    StatusBarPrincipal->setSizeGripEnabled(false);
    setStatusBar(StatusBarPrincipal);

    CriaPainelCarregando();
    // A resize of the central widget has to centre the waiting panel again, since no layout places
    // it. The panel already exists when the filter is installed.
    central->installEventFilter(this);

    TimerCarregando = new QTimer(this);
    TimerCarregando->setObjectName(QStringLiteral("TimerCarregando"));
    // With 11 frames, one turn of the animation takes 1.1 seconds.
    TimerCarregando->setInterval(100);
    connect(TimerCarregando, &QTimer::timeout, this, [this] { TimerCarregandoTimer(); });
    TimerSuporte = new QTimer(this);
    TimerSuporte->setObjectName(QStringLiteral("TimerSuporte"));
    TimerSuporte->setInterval(1000);
    connect(TimerSuporte, &QTimer::timeout, this, [this] { TimerSuporteTimer(); });
    TimerVirada = new QTimer(this);
    TimerVirada->setObjectName(QStringLiteral("TimerVirada"));
    // 600000 ms are ten minutes, so a new day may be noticed up to that much later.
    // TerminaCarregando starts this timer, not this method.
    TimerVirada->setInterval(600000);
    connect(TimerVirada, &QTimer::timeout, this, [this] { TimerViradaTimer(); });

    ImageList24 = new TListaImagens(this);
    ImageList24->setObjectName(QStringLiteral("ImageList24"));
    ImageList150 = new TListaImagens(this);
    ImageList150->setObjectName(QStringLiteral("ImageList150"));
    ImageList150->Imagens = DesenhaImagens150();

    // A ação do Enter: recebe o Enter que nenhum controle da tela usou.
    ActionEnter = new QAction(QStringLiteral("Enter"), this);
    ActionEnter->setObjectName(QStringLiteral("ActionEnter"));
    addAction(ActionEnter);
    // Roteamento do teclado: vê as teclas da janela antes dos controles e as
    // manda à tela atual (a ação Enter também passa por ele).
    auto* teclado = new TQuorTeclado(this, NovaJanelaTeclado(this));
    connect(ActionEnter, &QAction::triggered, teclado, &TQuorTeclado::ActionEnterExecute);

    CriaMenu();

    DefinePainelCarregando(this);
    // As chamadas à rede dos controladores (transmitir, consultar, os
    // eventos) rodam fora da thread da janela, com a caixa de espera à vista.
    RegistraEsperaForaDaJanela(this, PanelCarregando);
    DefinePainelTelas(PanelViews);
    DefineImagensBotoes24(ImageList24);
    DefineTratadorExcecaoEvento([this](std::exception_ptr erro) { ApplicationPropertiesPrincipalException(erro); });
    DefineAoLiberarSuporte([this] { IniciaTimerSuporte(); });
}

// Two tables connect the items: one for those with a handler method, the other for those that just
// open a screen. Which items are enabled is decided later, by AtualizaLogin and
// AtualizaMenusFiscais.
void TPrincipalView::CriaMenu()
{
    QMenuBar* barraMenu = menuBar();
    barraMenu->setObjectName(QStringLiteral("MenuPrincipal"));
    auto menu = [&](const char* nome, const QString& texto) {
        QMenu* m = barraMenu->addMenu(texto);
        m->setObjectName(QString::fromLatin1(nome));
        return m;
    };
    auto item = [&](QMenu* m, const char* nome, const QString& texto) {
        QAction* a = m->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    // Liga o clique do item ao seu tratador; um erro que escapa do tratador
    // vai para o tratador de erros inesperados.
    auto liga = [this](QAction* a, void (TPrincipalView::*tratador)(QObject*)) {
        // The action itself is passed to the handler as the sender. The member pointer is captured
        // by value, so the connection does not depend on the table below.
        connect(a, &QAction::triggered, this, [this, a, tratador] {
            try {
                (this->*tratador)(a);
            } catch (...) {
                ApplicationPropertiesPrincipalException(std::current_exception());
            }
        });
    };

    MenuSistema = menu("MenuSistema", QStringLiteral("&Sistema"));
    MenuLogin = item(MenuSistema, "MenuLogin", QStringLiteral("Log&in - Enter"));
    MenuLogout = item(MenuSistema, "MenuLogout", QStringLiteral("Log&out - Esc"));
    MenuSistema->addSeparator();
    MenuUltimoErro = item(MenuSistema, "MenuUltimoErro", QStringLiteral("Último &Erro"));
    MenuConfig = item(MenuSistema, "MenuConfig", QStringLiteral("&Configurações"));
    MenuAuditoria = item(MenuSistema, "MenuAuditoria", QStringLiteral("&Auditoria"));
    MenuRestaurarBackup = item(MenuSistema, "MenuRestaurarBackup", QStringLiteral("Restaurar &Backup"));
    MenuSistema->addSeparator();
    MenuReiniciar = item(MenuSistema, "MenuReiniciar", QStringLiteral("&Reiniciar"));
    MenuLoginSuporte = item(MenuSistema, "MenuLoginSuporte", QStringLiteral("Login S&uporte"));
    MenuLogoutSuporte = item(MenuSistema, "MenuLogoutSuporte", QStringLiteral("Logout &Suporte"));
    // Login and logout of the support period take turns in the menu; TimerSuporteTimer shows one
    // and hides the other.
    MenuLogoutSuporte->setVisible(false);

    MenuCadastros = menu("MenuCadastros", QStringLiteral("&Cadastros"));
    MenuUsuarios = item(MenuCadastros, "MenuUsuarios", QStringLiteral("&Usuários"));
    MenuProdutos = item(MenuCadastros, "MenuProdutos", QStringLiteral("Produtos - F1"));
    MenuProdutoGrupo = item(MenuCadastros, "MenuProdutoGrupo", QStringLiteral("&Grupos de Produtos"));
    MenuClientes = item(MenuCadastros, "MenuClientes", QStringLiteral("Clientes - F2"));
    MenuFornecedor = item(MenuCadastros, "MenuFornecedor", QStringLiteral("&Fornecedor"));
    MenuDespesaGrupo = item(MenuCadastros, "MenuDespesaGrupo", QStringLiteral("Grupos de &Despesas"));
    MenuVendedores = item(MenuCadastros, "MenuVendedores", QStringLiteral("&Vendedores"));
    MenuImportarEstoqueXML = item(MenuCadastros, "MenuImportarEstoqueXML", QStringLiteral("Importar estoque pelo XML"));

    MenuFinanceiro = menu("MenuFinanceiro", QStringLiteral("&Financeiro"));
    MenuCaixa = item(MenuFinanceiro, "MenuCaixa", QStringLiteral("Caixa - Enter"));
    MenuVendas = item(MenuFinanceiro, "MenuVendas", QStringLiteral("Vendas - F3"));
    MenuDespesas = item(MenuFinanceiro, "MenuDespesas", QStringLiteral("Despesas - F4"));
    MenuBalanco = item(MenuFinanceiro, "MenuBalanco", QStringLiteral("Balanço - F5"));
    MenuContasPagar = item(MenuFinanceiro, "MenuContasPagar", QStringLiteral("Contas a Pagar - F6"));

    MenuFiscal = menu("MenuFiscal", QStringLiteral("F&iscal"));
    MenuNFC = item(MenuFiscal, "MenuNFC", QStringLiteral("NFC - F7"));
    MenuNFe = item(MenuFiscal, "MenuNFe", QStringLiteral("NFe - F8"));
    MenuMDF = item(MenuFiscal, "MenuMDF", QStringLiteral("MDFe - F9"));
    MenuCTE = item(MenuFiscal, "MenuCTE", QStringLiteral("CTe - F10"));
    MenuCTEOS = item(MenuFiscal, "MenuCTEOS", QStringLiteral("CTe OS - F11"));
    MenuFiscal->addSeparator();
    MenuDfe = item(MenuFiscal, "MenuDfe", QStringLiteral("&Utilidades DANFE"));
    MenuTrib = item(MenuFiscal, "MenuTrib", QStringLiteral("&Regras Fiscais"));
    MenuRelatorioEnvioXML = item(MenuFiscal, "MenuRelatorioEnvioXML", QStringLiteral("Relatório de Envio de &XML"));
    MenuGerarChave = item(MenuFiscal, "MenuGerarChave", QStringLiteral("&Gerador de Chaves"));
    MenuGerarChave->setToolTip(QStringLiteral("Cria a numeração de uma NF que existe na SEFAZ e não tem XML"));

    MenuOutros = menu("MenuOutros", QStringLiteral("O&utros"));
    MenuEtiquetas = item(MenuOutros, "MenuEtiquetas", QStringLiteral("&Etiquetas"));
    MenuRelatorios = item(MenuOutros, "MenuRelatorios", QStringLiteral("Relatórios"));
    MenuExportBalanca = item(MenuOutros, "MenuExportBalanca", QStringLiteral("Exportar produtos para balança"));
    MenuPedido = item(MenuOutros, "MenuPedido", QStringLiteral("Pedido"));
    MenuOrcamento = item(MenuOutros, "MenuOrcamento", QStringLiteral("Orçamento"));
    MenuMesas = item(MenuOutros, "MenuMesas", QStringLiteral("Mesas"));

    MenuSobre = menu("MenuSobre", QStringLiteral("S&obre"));
    MenuNovidades = item(MenuSobre, "MenuNovidades", QStringLiteral("&Novidades"));
    MenuAtualizar = item(MenuSobre, "MenuAtualizar", QStringLiteral("&Atualizar"));

    const std::pair<QAction*, void (TPrincipalView::*)(QObject*)> tratadores[] = {
        {MenuLogin, &TPrincipalView::MenuLoginClick},
        {MenuLogout, &TPrincipalView::MenuLogoutClick},
        {MenuUltimoErro, &TPrincipalView::MenuUltimoErroClick},
        {MenuConfig, &TPrincipalView::MenuConfigClick},
        {MenuRestaurarBackup, &TPrincipalView::MenuRestaurarBackupClick},
        {MenuReiniciar, &TPrincipalView::MenuReiniciarClick},
        {MenuLoginSuporte, &TPrincipalView::MenuLoginSuporteClick},
        {MenuLogoutSuporte, &TPrincipalView::MenuLogoutSuporteClick},
        {MenuGerarChave, &TPrincipalView::MenuGerarChaveClick},
        {MenuExportBalanca, &TPrincipalView::MenuExportBalancaClick},
        {MenuAtualizar, &TPrincipalView::MenuAtualizarClick},
    };
    for (const auto& [acao, tratador] : tratadores) liga(acao, tratador);

    // Itens que só abrem uma tela; os das listas abertas do menu voltam ao
    // início. Sem teste de permissão aqui: o item só fica habilitado com a
    // permissão.
    const struct {
        QAction* acao;
        TTelaId tela;
        bool voltaAoInicio;
    } telas[] = {
        {MenuAuditoria, TTelaId::Auditoria, false},
        {MenuUsuarios, TTelaId::Usuarios, false},
        {MenuProdutos, TTelaId::Produtos, false},
        {MenuProdutoGrupo, TTelaId::ProdutoGrupos, false},
        {MenuClientes, TTelaId::Clientes, false},
        {MenuFornecedor, TTelaId::Fornecedores, false},
        {MenuDespesaGrupo, TTelaId::DespesaGrupos, false},
        {MenuVendedores, TTelaId::Vendedores, false},
        {MenuImportarEstoqueXML, TTelaId::EntradasXml, false},
        {MenuCaixa, TTelaId::Caixa, false},
        {MenuVendas, TTelaId::Vendas, true},
        {MenuDespesas, TTelaId::Despesas, true},
        {MenuBalanco, TTelaId::Balanco, false},
        {MenuContasPagar, TTelaId::ContasPagar, false},
        {MenuNFC, TTelaId::NFCe, true},
        {MenuNFe, TTelaId::NFe, true},
        {MenuMDF, TTelaId::MDFe, true},
        {MenuCTE, TTelaId::CTe, true},
        {MenuCTEOS, TTelaId::CTeOS, true},
        {MenuDfe, TTelaId::DFeDistribuicao, false},
        {MenuTrib, TTelaId::RegrasFiscais, false},
        {MenuRelatorioEnvioXML, TTelaId::RelatorioEnvioXml, false},
        {MenuEtiquetas, TTelaId::Etiquetas, false},
        {MenuRelatorios, TTelaId::Relatorios, false},
        {MenuPedido, TTelaId::Pedidos, true},
        {MenuOrcamento, TTelaId::Orcamentos, true},
        {MenuMesas, TTelaId::Mesas, true},
        {MenuNovidades, TTelaId::Novidades, false},
    };
    for (const auto& t : telas) {
        // Copied into locals so that the lambda captures plain values; the table no longer exists
        // when the menu is clicked.
        const TTelaId tela = t.tela;
        const bool volta = t.voltaAoInicio;
        connect(t.acao, &QAction::triggered, this, [this, tela, volta] {
            // Set before the request to open, so that the new screen finds where to go back to.
            // For the other items TelaVoltar keeps the value it had.
            if (volta) TelaVoltar = TTelaId::Inicio;
            AbreTela(tela);
        });
    }
}

void TPrincipalView::CriaPainelCarregando()
{
    // A child of the central widget but in no layout, so it can float above the screens:
    // PosicionaPainel centres it and Carregando raises it.
    PanelCarregando = new QFrame(centralWidget());
    PanelCarregando->setObjectName(QStringLiteral("PanelCarregando"));
    PanelCarregando->setFixedSize(320, 250);
    PanelCarregando->setFrameShape(QFrame::StyledPanel);
    PanelCarregando->setAutoFillBackground(true);
    auto* arranjo = new QVBoxLayout(PanelCarregando);
    arranjo->setContentsMargins(0, 0, 0, 0);
    arranjo->setSpacing(2);
    ImageCarregando = new QLabel(PanelCarregando);
    ImageCarregando->setObjectName(QStringLiteral("ImageCarregando"));
    ImageCarregando->setFixedSize(320, 180);
    ImageCarregando->setAlignment(Qt::AlignCenter);
    arranjo->addWidget(ImageCarregando);
    LabelTituloCarregando = new QLabel(QStringLiteral("Titulo:"), PanelCarregando);
    LabelTituloCarregando->setObjectName(QStringLiteral("LabelTituloCarregando"));
    LabelTituloCarregando->setAlignment(Qt::AlignCenter);
    QFont negrito = LabelTituloCarregando->font();
    negrito.setBold(true);
    LabelTituloCarregando->setFont(negrito);
    arranjo->addWidget(LabelTituloCarregando);
    LabelDescr = new QLabel(QStringLiteral("Status:"), PanelCarregando);
    LabelDescr->setObjectName(QStringLiteral("LabelDescr"));
    LabelDescr->setAlignment(Qt::AlignCenter);
    arranjo->addWidget(LabelDescr);
    barra = new QProgressBar(PanelCarregando);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setTextVisible(false);
    barra->setFixedHeight(16);
    arranjo->addWidget(barra);

    // A janela fica desabilitada enquanto o painel aparece: o painel continua legível.
    QPalette pal = PanelCarregando->palette();
    for (auto papel : {QPalette::WindowText, QPalette::Text, QPalette::Window, QPalette::Base, QPalette::Highlight}) {
        pal.setColor(QPalette::Disabled, papel, pal.color(QPalette::Active, papel));
    }
    PanelCarregando->setPalette(pal);

    // Indexed by the picture number itself, so entries 0 to 25 stay empty and a frame is found
    // without subtracting an offset.
    m_quadros.resize(UltimoQuadro + 1);
    const int total = UltimoQuadro - PrimeiroQuadro + 1;
    for (int i = PrimeiroQuadro; i <= UltimoQuadro; ++i) m_quadros[i] = DesenhaQuadro(i - PrimeiroQuadro, total);
    // One before the first frame, because the timer adds 1 before drawing: the first tick shows
    // 26.
    ImageCarregando->setProperty("ImageIndex", PrimeiroQuadro - 1);
    PanelCarregando->hide();
}

// Puts the window in its starting state, in steps whose order counts. The status panels and the
// services come before AtualizaLogin, which writes to the first and reads Config, and the start-up
// thread begins when the waiting panel is already up.
void TPrincipalView::FormCreate(bool iniciaCarregamento)
{
    // 1. Os cinco painéis da barra de estado.
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(StatusBarPrincipal);
        p->setObjectName(QStringLiteral("PainelStatus%1").arg(i));
        p->setAlignment(Qt::AlignCenter);
        // Uses the window width set earlier by AjustaJanelaNaTela: in a window of 1000 pixels each
        // of the five panels gets 200.
        p->setFixedWidth(width() / 5);
        StatusBarPrincipal->addWidget(p);
        PainelStatus << p;
    }

    // 2. Objetos de serviço, nesta ordem.
    IniciaQuor();
    IniciaConfig();
    IniciaDox();
    // A pizza do caixa é a janela do restaurante.
    DefinePizzaPadrao(ComponhaPizza);
    // Os textos de situação da ponte fiscal (transmissão, consultas, e-mail)
    // aparecem no painel "Carregando" desta janela.
    QPointer<TPrincipalView> janela(this);
    // The function is registered globally and may be called when the window is gone, so it holds a
    // guarded pointer, which becomes null, instead of this.
    DefineMostraStatus([janela](const QString& texto) {
        if (!janela || !janela->LabelDescr) return;
        janela->LabelDescr->setText(texto);
        // Pintado já: quem chama está no meio de uma operação e não devolve
        // o controle ao laço de eventos até o fim dela.
        QWidget* painel = janela->PanelCarregando && janela->PanelCarregando->isVisible()
                              ? static_cast<QWidget*>(janela->PanelCarregando)
                              : janela->LabelDescr;
        // A hidden widget is not repainted; the text is already set and appears when the widget is
        // shown.
        if (painel->isVisible()) painel->repaint();
    });

    // 3. Campos de passagem e estado.
    ModoTela = 0;
    IDTela = 0;
    TelaVoltar = TTelaId::Inicio;
    TelaRetorno = TTelaId::Nenhuma;
    IDRetorno = 0;
    IDSelecionado = 0;
    FrameAtual = nullptr;
    TelaAtual = TTelaId::Nenhuma;
    LimpaFiltroVendas();
    UltimoErro.clear();
    // These flags steer the way out: FecharAoCarregar ends the program as soon as the start-up
    // thread is done, HouveLogin decides whether a backup is due, and SaidaConfirmada lets
    // closeEvent accept without a question.
    FecharAoCarregar = false;
    HouveLogin = false;
    SaidaConfirmada = false;
    AnimaBarra = false;
    ContabilidadeVerificada = false;
    PendentesNF55 = PendentesNF65 = PendentesCT57 = PendentesCT67 = MDFNaoEncerrados = MDFTransmitindo = 0;

    // 4.
    TituloBase = windowTitle();
    // TimerViradaTimer compares the current date with this one to notice that the day has changed.
    InicioSessao = Agora();

    // 5. Deslogado, na tela 0.
    AtualizaLogin(false);
    // 6.
    LabelCertificado->hide();
    // 7.
    Carregando(true, false);
    // 8. A partida.
    if (iniciaCarregamento) {
        // Set before the thread starts, so that a request to close arriving right away knows it
        // has to wait. Without iniciaCarregamento the window stays disabled under the waiting
        // panel until Carregando(false, false) is called.
        m_partidaRodando = true;
        IniciaThread(0, &TPrincipalView::TerminaCarregando);
    }
    // 9.
    AplicaEstilo(this);
}

// Mode 0 is the start-up and mode 1 the backup on exit. aoTerminar is the method that continues
// the flow when the thread ends: TerminaCarregando or TerminaBackup.
void TPrincipalView::IniciaThread(int modo, void (TPrincipalView::*aoTerminar)(TInicioThread*))
{
    if (modo == 1 && AoComecarBackup) AoComecarBackup();
    auto* t = new TInicioThread(modo);
    QPointer<TPrincipalView> janela(this);
    t->OnTerminate = [janela, aoTerminar](TInicioThread* sender) {
        // If the window has been destroyed in the meantime, the guarded pointer is null and the
        // end of the thread is ignored.
        if (janela) (janela.data()->*aoTerminar)(sender);
    };
    t->Principal = this;
    // The start-up thread is remembered so that EncerraPorPedidoDoSistema can interrupt it. This
    // and the fields above are set before start(), as the thread may begin running at once.
    if (modo == 0) m_partida = t;
    t->start();
}

bool TPrincipalView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::Resize) {
        if (alvo == PanelViews) {
            if (auto* fundo = PanelViews->findChild<QWidget*>(QStringLiteral("FundoViews"), Qt::FindDirectChildrenOnly)) {
                fundo->setGeometry(PanelViews->rect());
            }
        } else if (alvo == centralWidget()) {
            PosicionaPainel();
        }
    }
    // The resize is observed, not consumed: it goes on to the base class, and the widget still
    // handles it itself.
    return QMainWindow::eventFilter(alvo, evento);
}

void TPrincipalView::PosicionaPainel()
{
    if (!PanelCarregando || !centralWidget()) return;
    const QRect r = centralWidget()->rect();
    // Half the panel is taken from the centre of the area: with 1000 x 600 the centre is (499,
    // 299), and the panel of 320 x 250 goes to (339, 174).
    PanelCarregando->move(r.center() - QPoint(PanelCarregando->width() / 2, PanelCarregando->height() / 2));
}

// --- tela de carregamento -----------------------------------------------------------

void TPrincipalView::Carregando(bool mostrar, bool animaBarra)
{
    // Calls are not counted: one call with false ends the wait, however many calls with true came
    // before it.
    AnimaBarra = animaBarra;
    ImageCarregando->setVisible(mostrar);
    PanelCarregando->setVisible(mostrar);
    if (mostrar) {
        PosicionaPainel();
        PanelCarregando->raise();
        TimerCarregando->start();
    } else {
        TimerCarregando->stop();
    }
    // The bar and both texts are cleared on showing as well as on hiding, so a title or
    // description has to be set after this call.
    barra->setValue(0);
    LabelTituloCarregando->clear();
    LabelDescr->clear();
    // The whole window is disabled during the wait, which keeps clicks and keys away from it.
    // Every way out of an operation, an exception included, must therefore reach the call with
    // false.
    setEnabled(!mostrar);
    if (!mostrar) AnimaBarra = false;
}

void TPrincipalView::MostraProgresso(int maximo, int posicao, const QString& titulo, const QString& texto)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: going from 10
    // steps to 50, position 20 would be lost the other way round.
    barra->setMaximum(maximo);
    barra->setValue(posicao);
    LabelTituloCarregando->setText(titulo);
    LabelDescr->setText(texto);
}

void TPrincipalView::MostraTituloCarregando(const QString& titulo)
{
    if (LabelTituloCarregando) LabelTituloCarregando->setText(titulo);
}

void TPrincipalView::MostraDescricaoCarregando(const QString& texto)
{
    if (!LabelDescr) return;
    LabelDescr->setText(texto);
    // Painted at once, since the caller may be in the middle of long work and not return to the
    // event loop until it is done.
    LabelDescr->repaint();
}

void TPrincipalView::MostraVendedor(const QString& nome)
{
    // The size test covers calls that come before FormCreate has created the status panels.
    if (PainelStatus.size() > 3) PainelStatus[3]->setText(QStringLiteral("Vendedor: ") + nome);
}

void TPrincipalView::TimerCarregandoTimer()
{
    int quadro = ImageCarregando->property("ImageIndex").toInt() + 1;
    // After frame 36 comes 37, which is out of range and returns to 26. A number below the range
    // is brought to 26 in the same way.
    if (quadro > UltimoQuadro || quadro < PrimeiroQuadro) quadro = PrimeiroQuadro;
    ImageCarregando->setProperty("ImageIndex", quadro);
    ImageCarregando->setPixmap(m_quadros.value(quadro));
    // O relógio pode disparar dentro da espera de uma operação fiscal: só
    // redesenho, nunca teclas e cliques no meio dela.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Tested after processEvents, because an event handled there may have called Carregando(false,
    // false), which clears the flag. The frame number serves as the value, so the bar signals
    // activity and not progress.
    if (AnimaBarra) {
        barra->setMaximum(35);
        barra->setValue(quadro);
    }
}

// --- título --------------------------------------------------------------------------

void TPrincipalView::SetTitulo(const QString& texto)
{
    TituloBase = texto;
    AtualizaTitulo();
}

void TPrincipalView::AtualizaTitulo()
{
    // During the support period TimerSuporteTimer writes the title each second with the time left;
    // writing here would erase it until the next tick. TituloBase already holds the new text and
    // is used then.
    if (!TimerSuporte->isActive()) setWindowTitle(MontaTitulo());
}

QString TPrincipalView::MontaTitulo()
{
    const QString fantasia = Config->GetFantasia();
    // The trade name goes in front when there is one, as in "Loja  -  Título"; a blank one leaves
    // the base title alone.
    if (!Tools->TextoVazio(fantasia)) return fantasia + QStringLiteral("  -  ") + TituloBase;
    return TituloBase;
}

// --- login ---------------------------------------------------------------------------

void TPrincipalView::AtualizaLogin(bool logado)
{
    // The rights are loaded or cleared first, because the Pode tests that enable the menus below
    // read them.
    if (logado) {
        CarregaPermissoes();
    } else {
        LimpaPermissoes();
    }
    MenuLogin->setEnabled(!logado);
    MenuLogout->setEnabled(logado);
    // These three items need a right of their own besides the login; the ones in the loop below
    // need just the login.
    MenuUsuarios->setEnabled(logado && Pode(pmCadastrarUsuarios, false));
    MenuAuditoria->setEnabled(logado && Pode(pmVerAuditoria, false));
    MenuBalanco->setEnabled(logado && Pode(pmVerBalanco, false));
    for (QAction* a : {MenuClientes, MenuFornecedor, MenuProdutos, MenuProdutoGrupo, MenuTrib, MenuDespesaGrupo,
                       MenuDespesas, MenuCaixa, MenuVendedores, MenuVendas, MenuContasPagar, MenuImportarEstoqueXML,
                       MenuEtiquetas, MenuDfe, MenuRelatorioEnvioXML, MenuRelatorios, MenuExportBalanca, MenuPedido,
                       MenuOrcamento, MenuMesas}) {
        a->setEnabled(logado);
    }
    // Padded with zeros to two digits: terminal 3 is shown as "Caixa: 03".
    PainelStatus[2]->setText(QStringLiteral("Caixa: ") + QStringLiteral("%1").arg(Config->GetTerminal(), 2, 10, QLatin1Char('0')));

    if (logado) {
        // Logging out does not clear it. It keeps the contingency sending going and tells the exit
        // that a backup is due.
        HouveLogin = true;
        MostraInicio();
        PainelStatus[0]->setText(QStringLiteral("Estado: Logado"));
        PainelStatus[1]->setText(QStringLiteral("Usuário: ") + Config->GetUsuarioNome());
        PainelStatus[3]->setText(QStringLiteral("Vendedor: ") + NomeVendedor(Config->GetUltimoVendedor()));
        // Both calls are queued to run after this method has returned. OfereceInutilizacaoSemNota
        // tests Logado, which is set at the end of the method; called directly on the first login,
        // it would find false and offer nothing.
        QMetaObject::invokeMethod(this, [this] { VerificaContabilidade(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, [this] { OfereceInutilizacaoSemNota(); }, Qt::QueuedConnection);
    } else {
        // Opening no screen closes the current one, so that nothing of the user who left stays in
        // view.
        AbreTela(TTelaId::Nenhuma);
        PainelStatus[0]->setText(QStringLiteral("Estado: Deslogado"));
        PainelStatus[1]->setText(QStringLiteral("Usuário:"));
        PainelStatus[3]->setText(QStringLiteral("Vendedor:"));
        Config->SetUsuarioNome(QString());
    }
    // Must be set before AtualizaMenusFiscais, which enables the fiscal items from it.
    Logado = logado;
    AtualizaMenusFiscais();
}

void TPrincipalView::VerificaContabilidade()
{
    if (ContabilidadeVerificada) return;
    // Marked before the checks, so they are not repeated at the next login even if one of them
    // throws.
    ContabilidadeVerificada = true;
    VerificaContabilidadeNF();
    VerificaContabilidadeCT();
}

void TPrincipalView::AtualizaMenusFiscais()
{
    const bool nf55 = ModeloAtivo(55), nf65 = ModeloAtivo(65), ct57 = ModeloAtivo(57), ct67 = ModeloAtivo(67),
               mdf58 = ModeloAtivo(58);
    const std::pair<QAction*, bool> menus[] = {{MenuNFe, nf55}, {MenuNFC, nf65}, {MenuCTE, ct57}, {MenuCTEOS, ct67},
                                               {MenuMDF, mdf58}};
    for (const auto& [menu, ativo] : menus) {
        // A model that is switched off disappears from the menu; one that is on is visible without
        // a login but stays disabled until there is one.
        menu->setVisible(ativo);
        menu->setEnabled(Logado && ativo);
    }
    // The key generator serves both note models, so one of the two is enough to show it.
    MenuGerarChave->setVisible(nf55 || nf65);
    MenuGerarChave->setEnabled(Logado && (nf55 || nf65));
    AtualizaEnvioContingencia();
    AtualizaPendentes();
}

void TPrincipalView::AtualizaEnvioContingencia()
{
    // Depois do primeiro login (o banco está conferido), o envio das NFC-e em
    // contingência roda enquanto o programa estiver aberto e a NFC-e ativa:
    // também quando as configurações a ligam depois do login, e depois do
    // logout (as notas já assinadas não dependem de quem está no caixa).
    const bool ativa = HouveLogin && ModeloAtivo(65);
    // Nothing is running and nothing has to run. When the sender already exists, the flow goes on
    // to Acompanha, which must also hear that it is no longer wanted.
    if (!ativa && !EnvioContingencia) return;
    // The sender is created on first need and then kept; later calls just switch it on or off.
    if (!EnvioContingencia) {
        EnvioContingencia = std::make_unique<TEnvioContingencia>();
        // The end of a round refreshes the contingency line alone, without the other count
        // queries.
        EnvioContingencia->AoTerminarRodada = [this](const TRodadaContingencia&) { AtualizaContingencia(); };
    }
    EnvioContingencia->Acompanha(ativa);
}

// --- documentos pendentes ------------------------------------------------------------

QString TPrincipalView::TextoPendentesNF(int n, int modelo)
{
    // Singular for 1, plural for the rest. Zero also produces a text, but AtualizaPendentes hides
    // the label in that case and MensagemNFPendentes leaves the line out.
    if (n == 1) return QStringLiteral("Existe %1 nota fiscal modelo %2 pendente").arg(n).arg(modelo);
    return QStringLiteral("Existem %1 notas fiscais modelo %2 pendentes").arg(n).arg(modelo);
}

QString TPrincipalView::TextoPendentesCT(int n, int modelo)
{
    if (n == 1) return QStringLiteral("Existe %1 conhecimento de transporte modelo %2 pendente").arg(n).arg(modelo);
    return QStringLiteral("Existem %1 conhecimentos de transporte modelo %2 pendentes").arg(n).arg(modelo);
}

QString TPrincipalView::TextoMDFNaoEncerrados(int n)
{
    // The 7 days in this text must match the 7 that AtualizaPendentes passes to
    // ContaMDFNaoEncerrados, or the sentence would describe another count.
    if (n == 1) return QStringLiteral("Existe %1 MDF-e autorizado há mais de %2 dias sem encerramento").arg(n).arg(7);
    return QStringLiteral("Existem %1 MDF-e autorizados há mais de %2 dias sem encerramento").arg(n).arg(7);
}

void TPrincipalView::AtualizaPendentes()
{
    // The five counters behind the labels start from zero, so a model that is off hides its line
    // without a query.
    PendentesNF55 = PendentesNF65 = PendentesCT57 = PendentesCT67 = MDFNaoEncerrados = 0;
    if (ModeloAtivo(55)) PendentesNF55 = ContaPendentesNF(55);
    if (ModeloAtivo(65)) PendentesNF65 = ContaPendentesNF(65);
    if (ModeloAtivo(57)) PendentesCT57 = ContaPendentesCT(57);
    if (ModeloAtivo(67)) PendentesCT67 = ContaPendentesCT(67);
    if (ModeloAtivo(58)) MDFNaoEncerrados = ContaMDFNaoEncerrados(7);
    if (ModeloAtivo(58)) MDFTransmitindo = ContaMDFTransmitindo();

    const std::tuple<QLabel*, int, QString> linhas[] = {
        {LabelNFPendentes, PendentesNF55, TextoPendentesNF(PendentesNF55, 55)},
        {LabelNFCPendentes, PendentesNF65, TextoPendentesNF(PendentesNF65, 65)},
        {LabelCTPendentes, PendentesCT57, TextoPendentesCT(PendentesCT57, 57)},
        {LabelCTOSPendentes, PendentesCT67, TextoPendentesCT(PendentesCT67, 67)},
        {LabelMDFNaoEncerrados, MDFNaoEncerrados, TextoMDFNaoEncerrados(MDFNaoEncerrados)},
    };
    for (const auto& [rotulo, n, texto] : linhas) {
        QPalette pal = rotulo->palette();
        // The texts above were built after the counting, so number and sentence agree. The
        // visibility set below depends on the count alone.
        pal.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
        rotulo->setPalette(pal);
        rotulo->setText(texto);
        rotulo->setVisible(n > 0);
    }
    AtualizaContingencia();
}

void TPrincipalView::AtualizaContingencia()
{
    int quantas = 0;
    qint64 segundos = 0;
    // Runs after each sending round as well as after the counting. If reading the summary fails
    // with a standard exception, the count is taken as zero and the label is hidden, instead of an
    // error box opening in the background work.
    try {
        if (ModeloAtivo(65)) ResumoContingencia(quantas, segundos);
    } catch (const std::exception&) {
        quantas = 0;
    }
    NFCEmContingencia = quantas;
    LabelNFCContingencia->setText(TextoContingencia(quantas, segundos));
    LabelNFCContingencia->setVisible(quantas > 0);
}

QString TPrincipalView::TextoMDFTransmitindo(int n)
{
    if (n == 1) return QStringLiteral("Existe 1 MDF-e preso em transmissão");
    return QStringLiteral("Existem %1 MDF-e presos em transmissão").arg(n);
}

// Cada parágrafo é uma linha só: a caixa quebra o texto na largura dela.
QString TPrincipalView::MensagemNFPendentes(int nf55, int nf65, int ct57, int ct67, int nfcContingencia,
                                            int mdfTransmitindo, const QStringList& semNota)
{
    // Contingency notes are part of the pending model 65 ones, so the number is held within nf65:
    // with 5 pending and 7 reported it becomes 5. std::max is there because clamp needs an upper
    // limit that is not below the lower one.
    const int contingencia = std::clamp(nfcContingencia, 0, std::max(nf65, 0));
    // What remains after the notes that the program sends by itself: nf55 = 1, nf65 = 5 and 3 in
    // contingency, with the rest at 0, give 1 + 5 - 3 = 3. With outros at 0 the paragraph on what
    // the user has to do is left out.
    const int outros = nf55 + nf65 + ct57 + ct67 + std::max(mdfTransmitindo, 0) - contingencia;
    QString msg = QStringLiteral("Este sistema tem documentos fiscais PENDENTES:") + CR + CR;
    if (nf55 > 0) msg += QStringLiteral("   - ") + TextoPendentesNF(nf55, 55) + CR;
    if (nf65 > 0) msg += QStringLiteral("   - ") + TextoPendentesNF(nf65, 65) + CR;
    if (ct57 > 0) msg += QStringLiteral("   - ") + TextoPendentesCT(ct57, 57) + CR;
    if (ct67 > 0) msg += QStringLiteral("   - ") + TextoPendentesCT(ct67, 67) + CR;
    if (mdfTransmitindo > 0) msg += QStringLiteral("   - ") + TextoMDFTransmitindo(mdfTransmitindo) + CR;
    if (contingencia > 0) {
        msg += CR +
               (contingencia == 1
                    ? QStringLiteral("1 NFC-e foi emitida em CONTINGÊNCIA (a SEFAZ não respondeu na hora da venda). O "
                                     "sistema a envia SOZINHO à SEFAZ, em segundo plano, assim que ela responder: "
                                     "mantenha-o aberto e com internet. Se ela for rejeitada, aparece na tela de NFC-e "
                                     "com o motivo, para você corrigir e transmitir de novo.")
                    : QStringLiteral("%1 NFC-e foram emitidas em CONTINGÊNCIA (a SEFAZ não respondeu na hora da "
                                     "venda). O sistema as envia SOZINHO à SEFAZ, em segundo plano, assim que ela "
                                     "responder: mantenha-o aberto e com internet. Se uma for rejeitada, ela aparece "
                                     "na tela de NFC-e com o motivo, para você corrigir e transmitir de novo.")
                          .arg(contingencia)) +
               CR;
    }
    if (outros > 0) {
        msg += CR +
               QStringLiteral("Pendente é o documento em rascunho, preso em transmissão ou rejeitado: ele já reservou "
                              "um número da numeração fiscal e precisa de desfecho.") +
               CR + CR +
               QStringLiteral("O que fazer: abra a tela do documento. O rascunho e o REJEITADO se corrigem (Editar; o "
                              "motivo da rejeição está na lista) e vão de novo com Transmitir. No preso em transmissão, "
                              "o Transmitir pergunta antes à SEFAZ: adota a autorização que ela tiver, e só manda de "
                              "novo se ela não tiver recebido o documento. A nota fiscal que não vai ser usada tem o "
                              "número inutilizado (Inutilizar); o CT-e e o MDF-e não têm inutilização: o número deles "
                              "se fecha com o documento transmitido, e o rascunho que não vai ser usado se exclui.") +
               CR;
    }
    // These paragraphs can be the sole reason for the message: the counters may all be 0 while
    // there are numbers without a note.
    for (const QString& p : semNota) msg += CR + p + CR;
    msg += QStringLiteral("O sistema continua funcionando normalmente — ignorar este aviso é responsabilidade de quem usa.");
    return msg;
}

QString TPrincipalView::MensagemMDFNaoEncerrados(int n)
{
    return TextoMDFNaoEncerrados(n) + QStringLiteral(".") + CR + CR +
           QStringLiteral("O MDF-e autorizado fica EM ABERTO até alguém encerrá-lo: o encerramento é obrigatório ao") + CR +
           QStringLiteral("fim da viagem, não acontece sozinho e a SEFAZ não o faz pelo emitente. Enquanto não vier,") + CR +
           QStringLiteral("o manifesto consta como viagem em andamento.") + CR + CR +
           QStringLiteral("Encerre pela tela de MDF-e, no botão Encerrar. Se a viagem já foi encerrada FORA deste") + CR +
           QStringLiteral("sistema, use o botão Consultar: ele traz o encerramento da SEFAZ e acerta a situação.") + CR + CR +
           QStringLiteral("O sistema continua funcionando normalmente — ignorar este aviso é responsabilidade de quem usa.");
}

QString TPrincipalView::TextoSemNota(int modelo, const QString& serie, const QStringList& numeros, bool modeloAtivo,
                                     const QString& serieEmUso)
{
    const bool um = numeros.size() == 1;
    const QString doc = modelo == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
    // Two reasons can apply: with the model on, the series has been replaced and both series are
    // named; with the model off, the series does not matter and is not mentioned here.
    const QString porque = modeloAtivo ? QStringLiteral("a série %1 não é mais a usada (a das configurações agora é a %2)")
                                             .arg(serie, serieEmUso)
                                       : QStringLiteral("o modelo está desligado");
    // The order of the arg calls counts, because each fills the lowest markers still open: the
    // first takes %1 and %2, the model takes %3, and the last takes %4 to %8. Strings passed
    // together are inserted in one pass, so a percent sign inside one of them is not taken for a
    // marker.
    return QStringLiteral("%1 da %2 (modelo %3, série %4) sem nota: %5. Quem %6 parou antes de gravar a nota e %7, "
                          "então nenhuma nota %8. A SEFAZ espera que todo número pulado seja inutilizado: depois do "
                          "login o sistema oferece a inutilização (ela também se faz depois, na lista de %2, com "
                          "Inutilizar sem nenhuma nota selecionada).")
        .arg(um ? QStringLiteral("Número") : QStringLiteral("Números"), doc)
        .arg(modelo)
        .arg(serie, numeros.join(QStringLiteral(", ")), um ? QStringLiteral("o tomou") : QStringLiteral("os tomou"),
             porque, um ? QStringLiteral("o usará") : QStringLiteral("os usará"));
}

void TPrincipalView::AvisaNFPendentes()
{
    // The message below is built from the counters in the members, contingency included, so they
    // are refreshed first.
    AtualizaPendentes();
    // O número tomado por quem parou é do próximo documento do modelo na
    // mesma série; com o modelo desligado, ou numa série que não é mais a
    // usada, não haverá próximo: a partida diz quais são (e depois do login
    // oferece a inutilização: OfereceInutilizacaoSemNota).
    std::vector<TFaixaSemNota> faixas;
    QStringList semNota;
    const std::shared_ptr<IConfig> c = Config;
    for (const int modelo : {55, 65}) {
        const bool ativo = ModeloAtivo(modelo);
        // The series is turned into text because the ranges carry theirs as text. Without a
        // configuration it stays empty.
        const QString emUso = c ? QString::number(modelo == 55 ? c->GetNFSerie55() : c->GetNFSerie65()) : QString();
        const std::vector<TFaixaSemNota> doModelo = FaixasSemNotaNF(modelo, ativo, emUso);
        // No increment here: the inner loop moves i over the neighbouring ranges of the same
        // series. Series 1 with 5-6 and 9-9, followed by series 2 with 3-3, gives one text listing
        // "5, 6, 9" and another with "3". Ranges of a series have to be adjacent to share a text.
        for (size_t i = 0; i < doModelo.size();) {
            QStringList numeros;
            const QString serie = doModelo[i].Serie;
            for (; i < doModelo.size() && doModelo[i].Serie == serie; ++i) {
                const TFaixaSemNota& f = doModelo[i];
                for (int n = f.Inicio; n <= f.Fim; ++n) numeros << QString::number(n);
                faixas.push_back(f);
            }
            semNota << TextoSemNota(modelo, serie, numeros, ativo, emUso);
        }
    }
    // MDF-e that are authorised but not closed are not part of this test; AvisaMDFNaoEncerrados
    // has its own message for them. Numbers without a note are enough to show the warning even
    // with all counters at 0.
    if (PendentesNF55 + PendentesNF65 + PendentesCT57 + PendentesCT67 + MDFTransmitindo == 0 && faixas.empty()) return;
    Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("AvisaNFPendentes"), __LINE__),
                 MensagemNFPendentes(PendentesNF55, PendentesNF65, PendentesCT57, PendentesCT67, NFCEmContingencia,
                                     MDFTransmitindo, semNota));
}

void TPrincipalView::OfereceInutilizacaoSemNota()
{
    // A oferta é de quem entrou (a inutilização é um ato fiscal que não se
    // desfaz, e fica na auditoria com o usuário), uma vez por partida, depois
    // do primeiro login; as faixas são lidas de novo agora (outra estação
    // pode ter usado ou inutilizado algum número desde o aviso).
    if (!Logado || InutilizacaoOferecida) return;
    // Set before the questions, so the offer is not repeated at the next login, whether the user
    // refuses or an exception cuts the loop short.
    InutilizacaoOferecida = true;
    // A oferta, faixa a faixa, pelo mesmo caminho do Inutilizar da lista (o
    // pedido à SEFAZ sai fora da janela); a inutilizada não volta ao aviso.
    std::vector<TFaixaSemNota> faixas;
    const std::shared_ptr<IConfig> c = Config;
    for (const int modelo : {55, 65}) {
        const QString emUso = c ? QString::number(modelo == 55 ? c->GetNFSerie55() : c->GetNFSerie65()) : QString();
        // The ranges of both models are gathered before the first question, so the list is not
        // being read while the answers change what is stored.
        for (const TFaixaSemNota& f : FaixasSemNotaNF(modelo, ModeloAtivo(modelo), emUso)) faixas.push_back(f);
    }
    for (const TFaixaSemNota& f : faixas) {
        const QString doc = f.Modelo == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
        // A range from 12 to 12 reads "O número 12", one from 12 to 14 "Os números 12 a 14". The
        // two verbs further down follow the same test.
        const QString numeros = f.Inicio == f.Fim ? QStringLiteral("O número %1").arg(f.Inicio)
                                                  : QStringLiteral("Os números %1 a %2").arg(f.Inicio).arg(f.Fim);
        // Each range is a question of its own, and the loop goes on with the next one whatever the
        // answer was.
        NovoNFController()->PerguntaEInutilizaNumeracao(
            f.Modelo, f.Serie, f.Inicio, f.Fim,
            QStringLiteral("%1 da %2 (série %3) %4 sem nota, e nenhuma nota %5.")
                .arg(numeros, doc, f.Serie, f.Inicio == f.Fim ? QStringLiteral("ficou") : QStringLiteral("ficaram"),
                     f.Inicio == f.Fim ? QStringLiteral("o usará") : QStringLiteral("os usará")));
    }
}

void TPrincipalView::AvisaMDFNaoEncerrados()
{
    // Counted again, as the warning about the notes may have stayed open for some time before this
    // one.
    AtualizaPendentes();
    if (MDFNaoEncerrados == 0) return;
    Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("AvisaMDFNaoEncerrados"), __LINE__), MensagemMDFNaoEncerrados(MDFNaoEncerrados));
}

void TPrincipalView::AvisaComprasSemValer()
{
    // A compra no estoque com nota que a SEFAZ cancelou ou autorizou com
    // outro conteúdo: a cada partida, até ser estornada.
    const QString texto = EntradaXml::AvisoNoEstoqueSemValer();
    // An empty text is the sign that there is nothing to warn about.
    if (texto.isEmpty()) return;
    Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("AvisaComprasSemValer"), __LINE__), texto);
}

// --- vencimento do certificado --------------------------------------------------------

void TPrincipalView::AtualizaVencimentoCertificado()
{
    const std::shared_ptr<IConfig> c = Config;
    // Only type 0 is read from a file here. This return and the ones below leave the stored date
    // alone, and AvisaCertificado works with whatever date is stored.
    if (!c || c->GetNFTipoCert() != 0) return;
    const QString arquivo = c->GetNFCertificadoA1();
    if (!QFileInfo::exists(CaminhoPrograma(arquivo))) return;
    const QString senha = c->GetNFSenhaCert();
    if (Tools->TextoVazio(senha)) return;
    QDateTime vencimento;
    if (LeVencimentoCertificado(CaminhoPrograma(arquivo), senha, vencimento)) c->SetNFCertificadoVencimento(vencimento);
}

void TPrincipalView::AvisaCertificado()
{
    LabelCertificado->hide();
    const QDateTime d = Config->GetNFCertificadoVencimento();
    // Sem data guardada (dia 0 = 30/12/1899): a linha fica escondida.
    if (!d.isValid() || d.date() <= QDate(1899, 12, 30)) return;
    // Whole dates are compared, without the hour: a certificate that expired at 08:00 today gives
    // 0 at 15:00 and is shown as "vence HOJE". The result is negative from the next day on.
    const qint64 n = Agora().date().daysTo(d.date());
    QString texto;
    if (n < 0) {
        texto = QStringLiteral("Seu certificado digital VENCEU em %1 — você não consegue emitir notas.")
                    .arg(d.date().toString(QStringLiteral("dd/MM/yyyy")));
    } else if (n == 0) {
        texto = QStringLiteral("Seu certificado digital vence HOJE.");
    } else if (n == 1) {
        texto = QStringLiteral("Falta 1 dia para vencer seu certificado digital.");
    } else {
        texto = QStringLiteral("Faltam %1 dias para vencer seu certificado digital.").arg(n);
    }
    LabelCertificado->setText(texto);
    QPalette pal = LabelCertificado->palette();
    // Red from 30 days downwards, which includes one already expired; with 31 days the line is
    // still blue.
    pal.setColor(QPalette::WindowText, n <= 30 ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x00, 0xFF));
    LabelCertificado->setPalette(pal);
    LabelCertificado->show();
}

// --- suporte e virada do dia ----------------------------------------------------------

void TPrincipalView::IniciaTimerSuporte()
{
    // The first update is made directly, so the title and the menu do not wait a second for the
    // first tick.
    TimerSuporteTimer();
    TimerSuporte->start();
}

void TPrincipalView::TimerSuporteTimer()
{
    const int r = SegundosSuporte();
    // Runs every second, so the two items are touched only when the support period has just begun
    // or ended.
    if (MenuLogoutSuporte->isVisible() != (r > 0)) MenuLogoutSuporte->setVisible(r > 0);
    if (MenuLoginSuporte->isVisible() != (r <= 0)) MenuLoginSuporte->setVisible(r <= 0);
    if (r <= 0) {
        // Once the timer has stopped, AtualizaTitulo is free to write the title again.
        TimerSuporte->stop();
        setWindowTitle(MontaTitulo());
    } else {
        setWindowTitle(TituloComSuporte(MontaTitulo(), r));
    }
}

void TPrincipalView::TimerViradaTimer()
{
    // Dates are compared for equality, so a clock set back to an earlier day also counts as a
    // change.
    if (Agora().date() == InicioSessao.date()) return;
    // With a dialog open nothing is restarted; the timer keeps running and tries again ten minutes
    // later.
    if (QApplication::activeModalWidget()) return;
    // Stopped before the attempt, so a failure to reopen is reported once and not every ten
    // minutes.
    TimerVirada->stop();
    ReiniciaSistema();
}

void TPrincipalView::ReiniciaSistema()
{
    if (!Reiniciador->Reinicia()) {
        Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("ReiniciaSistema"), __LINE__),
                     QStringLiteral("Não foi possível reabrir o sistema. Feche e abra de novo manualmente."));
    }
}

void TPrincipalView::ReiniciadorAntesReiniciar(QObject*)
{
    // The flags let this process end without a question: closeEvent accepts at once, and a
    // start-up still in progress ends in TerminaCarregando instead of opening the login.
    SaidaConfirmada = true;
    FecharAoCarregar = true;
    // O banco embarcado abre o arquivo com exclusividade: os anexos ociosos
    // fecham antes de o processo novo começar a esperar por este.
    LiberaConexoesBanco();
}

// --- fim da carga, fechamento -----------------------------------------------------------

void TPrincipalView::TerminaCarregando(TInicioThread* sender)
{
    m_partidaRodando = false;
    // The installation lock obtained by the thread passes to the window, so that it is still held
    // after the thread has gone.
    if (sender && sender->TravaInstalacao) m_travaInstalacao = sender->TravaInstalacao;
    Carregando(false, false);
    // Partida interrompida por um pedido de encerramento que o laço de eventos
    // ainda não entregou: sai do mesmo jeito, sem avisos sobre um banco pela metade.
    if (sender && sender->Interrompida()) {
        m_encerrarPorPedido = true;
        SaidaConfirmada = true;
        FecharAoCarregar = true;
    }
    // Covers a request to close or a restart that came while the thread was running; the warnings
    // and the login are skipped.
    if (FecharAoCarregar) {
        TerminaAplicacao();
        return;
    }
    // An exception in one step skips the ones after it in this block, but the error is shown and
    // the login screen below still opens.
    try {
        AtualizaTitulo();
        // A nota enviada sem desfecho e a venda que o programa deixou pelo
        // meio ao parar (o DANFCe, a NFC-e em rascunho) vêm antes da contagem
        // dos pendentes.
        if (ModeloAtivo(65)) RetomaVendasInterrompidasNFCe(Config->GetTerminal());
        else if (ModeloAtivo(55)) RetomaNFsInterrompidas();
        AvisaNFPendentes();
        AvisaMDFNaoEncerrados();
        AvisaComprasSemValer();
        // The date is first read again from the certificate file, so that AvisaCertificado shows a
        // renewed certificate and not the old date.
        AtualizaVencimentoCertificado();
        AvisaCertificado();
        TimerVirada->start();
    } catch (...) {
        ApplicationPropertiesPrincipalException(std::current_exception());
    }
    // A partida termina na tela de login (como o item Login do menu).
    if (!Logado && TelaAtual != TTelaId::Login) MenuLoginClick(nullptr);
    emit CarregamentoTerminado();
}

// There are three ways on. A request from the system ends the program whatever the backup gave, a
// finished backup closes the window without asking again, and a failed one leaves the program
// open, so what SaiDepoisDaConfirmacao had stopped is started again.
void TPrincipalView::TerminaBackup(TInicioThread* sender)
{
    m_backupRodando = false;
    Carregando(false, false);
    if (m_encerrarPorPedido) {
        TerminaAplicacao();
        return;
    }
    if (sender && sender->BackupConcluido) {
        // Set before close(), so that closeEvent accepts without asking and without starting
        // another backup.
        SaidaConfirmada = true;
        close();
        return;
    }
    // O programa segue aberto: a tela inicial e o envio em segundo plano voltam.
    AtualizaEnvioContingencia();
    if (Logado) MostraInicio();
}

void TPrincipalView::keyPressEvent(QKeyEvent* evento)
{
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    // The Enter of the numeric keypad carries the keypad modifier, which is ignored here, while
    // Ctrl+Enter and the like go to the base class. The action is enabled only while the current
    // screen's entry asks for it (see TrocaTela).
    if (enter && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && ActionEnter->isEnabled()) {
        ActionEnter->trigger();
        return;
    }
    QMainWindow::keyPressEvent(evento);
}

void TPrincipalView::EncerraPorPedidoDoSistema()
{
    // The flags are set before anything is stopped, so whichever path ends first,
    // TerminaCarregando or TerminaBackup, finds the request and leaves.
    m_encerrarPorPedido = true;
    SaidaConfirmada = true;
    FecharAoCarregar = true;
    // A partida e o backup rodam numa thread que usa o banco: a saída vem
    // quando ela termina (TerminaCarregando, TerminaBackup); a partida para
    // no passo seguinte.
    if (m_partidaRodando && m_partida) m_partida->requestInterruption();
    // A partida parada na primeira conexão ao banco, que não responde: a
    // conexão não volta antes de o servidor responder, e esta partida ainda
    // não gravou nada no banco. O programa sai já, por conta própria (sem
    // esperar o prazo final).
    if (m_partidaRodando && m_partida && m_partida->EsperandoPrimeiraConexao()) {
        RegistraErrosLog(QStringLiteral("TPrincipalView - EncerraPorPedidoDoSistema"),
                         QStringLiteral("fechado pelo sistema enquanto a partida esperava a resposta do banco"));
        // _exit runs no destructors and flushes no C streams, so pending output is written out
        // just before it.
        std::fflush(nullptr);
        ::_exit(0);
    }
    // O backup da saída para já: a ferramenta é encerrada e o arquivo que ela
    // gravava sai (só uma cópia inteira e verificada tem nome de backup); a
    // saída vem quando a thread dele termina.
    if (m_backupRodando) InterrompeBackup();
    // With a thread still running this method does not end the program; the method called at the
    // end of that thread does.
    if (m_partidaRodando || m_backupRodando) return;
    TerminaAplicacao();
}

void TPrincipalView::TerminaAplicacao()
{
    // Set before the exit call, so that a close event arriving during the shutdown is accepted
    // without a question.
    m_terminando = true;
    if (AoTerminarAplicacao) AoTerminarAplicacao();
}

void TPrincipalView::closeEvent(QCloseEvent* evento)
{
    // Comes first because the close() in TerminaBackup and the exits already decided must not meet
    // the question or another backup.
    if (m_terminando || SaidaConfirmada) {
        evento->accept();
        return;
    }
    // Backup em andamento: a janela fecha quando ele terminar.
    if (m_backupRodando) {
        evento->ignore();
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Saindo..."), QStringLiteral("Deseja realmente sair do Sistema?"))) {
        evento->ignore();
        return;
    }
    // A refusal here does not cancel the exit: the backup is on its way, and TerminaBackup closes
    // the window when it succeeds.
    if (SaiDepoisDaConfirmacao()) evento->accept();
    else evento->ignore();
}

// Returns true when the window may close now, and false when a backup has been set going and the
// exit continues in TerminaBackup. The screen is closed with TrocaTela and not AbreTela, whose
// queued change would come after the lines that start the backup.
bool TPrincipalView::SaiDepoisDaConfirmacao()
{
    // Em rede o backup é do servidor; sem login ninguém mexeu nos dados.
    if (Config->ConexaoEmRede() || !HouveLogin) return true;
    Carregando(true, false);
    // Already set while the contingency sender is still finishing, so a second attempt to close in
    // the meantime is ignored.
    m_backupRodando = true;
    // O backup é o último estado do banco: a tela aberta sai com as conexões
    // dela, e o envio em segundo plano para antes (a nota que está saindo
    // termina a conversa com a SEFAZ e fica com o desfecho gravado; as outras
    // ficam para a próxima vez). Só então o backup começa, e daí até o fim do
    // processo nada do programa grava no banco nem fala com a SEFAZ.
    TrocaTela(TTelaId::Nenhuma);
    if (EnvioContingencia) {
        QPointer<TPrincipalView> janela(this);
        // Encerra may need time, so the backup is started from its callback and not on the next
        // line. The guarded pointer covers a window destroyed before that.
        EnvioContingencia->Encerra([janela] {
            if (janela) janela->IniciaThread(1, &TPrincipalView::TerminaBackup);
        });
        return false;
    }
    IniciaThread(1, &TPrincipalView::TerminaBackup);
    return false;
}

// --- erros ----------------------------------------------------------------------------------

void TPrincipalView::ApplicationPropertiesPrincipalException(std::exception_ptr erro)
{
    // O C++ não guarda onde a exceção foi levantada: o local da falha é o
    // ponto em que ela foi apanhada (o quadro que chamou este tratador) e o
    // caminho, os quadros dali para cima.
    const QStringList caminho = CaminhoExecucao(1);
    // value(0) gives an empty string when there are no frames, and TextoErroInesperado then leaves
    // out the location line.
    const QString texto = TextoErroInesperado(TextoDaExcecao(erro), caminho.value(0), caminho);
    Tools->Erro(Local(ClassePrincipalView, QStringLiteral("ApplicationPropertiesPrincipalException"), __LINE__), texto);
}

// Builds the text from its arguments alone. The technical message is kept whole, and for a value
// that is too long a plain explanation is put in front of it.
QString TPrincipalView::TextoErroInesperado(const QString& mensagem, const QString& localFalha,
                                            const QStringList& caminho)
{
    const QString CRLF = QStringLiteral("\r\n");
    QString texto = QStringLiteral("Erro Inesperado: ") + mensagem + CRLF + CRLF;
    if (mensagem.contains(QLatin1String("string right truncation"))) {
        QString amigavel = QStringLiteral("Um valor digitado (ou colado) é maior do que o campo aceita.");
        const QString chave = QStringLiteral("expected length ");
        const qsizetype p = mensagem.indexOf(chave);
        if (p >= 0) {
            // Forty characters are enough for the two numbers and keep a long database message out
            // of the friendly sentence.
            QString resto = mensagem.mid(p + chave.size(), 40);
            // Para no primeiro ";" e também numa quebra de linha: a mensagem
            // do banco pode vir seguida de outras linhas da exceção.
            const qsizetype pv = resto.indexOf(QRegularExpression(QStringLiteral("[;\r\n]")));
            if (pv >= 0) resto = resto.left(pv);
            const qsizetype pa = resto.indexOf(QLatin1String(", actual "));
            // ", actual " has 9 characters. From "expected length 10, actual 25" the rest is "10,
            // actual 25", which becomes "O campo aceita 10 caracteres e recebeu 25."
            if (pa >= 0) resto.replace(pa, 9, QStringLiteral(" caracteres e recebeu "));
            amigavel += CRLF + QStringLiteral("O campo aceita ") + resto + QStringLiteral(".");
        }
        texto = amigavel + CRLF + QStringLiteral("Confira o último campo preenchido e tente de novo.") + CRLF + CRLF + texto;
    }
    texto += QStringLiteral("--- Local da Falha ---") + CRLF;
    if (!localFalha.isEmpty()) texto += localFalha + CRLF;
    texto += CRLF + QStringLiteral("--- Caminho de Execução ---") + CRLF;
    for (const QString& quadro : caminho) texto += quadro + CRLF;
    return texto;
}

// --- troca de tela ---------------------------------------------------------------------------

void TPrincipalView::AbreTela(TTelaId numero)
{
    // Asking for the screen that is already open does nothing, so it is not reloaded either.
    // TelaAtual changes in TrocaTela, not here.
    if (numero == TelaAtual) return;
    // Queued so that the handler that asked, often one of the screen about to be closed, returns
    // first. The hand-over fields are read when the change runs, so a caller may still set them
    // right after this call.
    QMetaObject::invokeMethod(this, [this, numero] { TrocaTela(numero); }, Qt::QueuedConnection);
}

void TPrincipalView::MostraInicio()
{
    AbreTela(TTelaId::Inicio);
}

void TPrincipalView::LimpaFiltroVendas()
{
    // Just the flag is cleared and the other fields keep their old values, so a reader has to look
    // at Salvo first.
    FiltroVendas.Salvo = false;
}

TPadraoView* TPrincipalView::FrameAberto() const
{
    return FrameAtual.data();
}

TFiltroVendas TPrincipalView::RetiraFiltroVendas()
{
    // The copy is taken before the clearing, so a saved filter serves one screen and is not found
    // again by the next.
    const TFiltroVendas f = FiltroVendas;
    LimpaFiltroVendas();
    return f;
}

namespace {
// Menor tamanho em que a tela mostra tudo: o mínimo do arranjo dela ou o
// mínimo posto pela própria tela.
QSize MinimoDaTela(QWidget* tela)
{
    QSize minimo = tela->minimumSize();
    const QSize dica = tela->minimumSizeHint();
    // Takes the larger value in each direction: a minimum of 800 x 0 and a hint of 600 x 500 give
    // 800 x 500. A widget without a layout has an invalid hint, which is skipped.
    if (dica.isValid()) minimo = minimo.expandedTo(dica);
    return minimo.expandedTo(QSize(0, 0));
}
} // namespace

// Replaces the screen in PanelViews by the one registered under numero: the old one is hidden and
// released later, the new one is created, shown, given its id and mode, and started. Called
// directly it also rebuilds a screen that is already open, which AbreTela does not do.
void TPrincipalView::TrocaTela(TTelaId numero)
{
    // Enter stays off during the change and is enabled again only if the entry of the new screen
    // uses it.
    ActionEnter->setEnabled(false);
    // Painting is held back so the half-built screen is not seen. finaliza turns it on again and
    // has to run on every way out.
    PanelViews->setUpdatesEnabled(false);
    if (TPadraoView* velha = FrameAtual.data()) {
        // Liberada quando o laço de eventos voltar ao nível de onde veio: a
        // troca pode rodar dentro de um diálogo aberto por um tratador dela.
        FrameAtual = nullptr;
        velha->hide();
        velha->deleteLater();
    }
    // Without dropping the old minimum, a small screen opened after a large one would keep the
    // large one's scroll bars.
    PanelViews->setMinimumSize(0, 0);
    // Set before the screen is created, so an AbreTela called from its Iniciar is compared with
    // the new number and not with the old one.
    TelaAtual = numero;

    // The hand-over fields are meant for one screen. They are cleared once Iniciar has run, and
    // also after a failure, so the next screen does not receive an old id or mode. TelaVoltar is
    // not among them and stays.
    auto finaliza = [this] {
        ModoTela = 0;
        IDTela = 0;
        TelaRetorno = TTelaId::Nenhuma;
        IDRetorno = 0;
        IDSelecionado = 0;
        PanelViews->setUpdatesEnabled(true);
        PanelViews->update();
    };

    try {
        const TTela* tela = Tela(numero);
        if (tela && tela->TemTela()) {
            // An entry that has a screen but no function to create it gets TTelaPendente, built
            // from the same entry.
            TPadraoView* frame = tela->Cria ? tela->Cria(this) : new TTelaPendente(*tela, this);
            FrameAtual = frame;
            ++m_telasCriadas;
            if (frame) {
                frame->setAutoFillBackground(true);
                // O painel não fica menor que o mínimo da tela: abaixo disso rola.
                PanelViews->setMinimumSize(MinimoDaTela(frame));
                // Size and visibility come before Ajusta, so the adjustment works on a screen that
                // already has its real size.
                frame->setGeometry(PanelViews->rect());
                frame->show();
                frame->raise();
                if (tela->Cria && tela->Ajusta) tela->Ajusta(frame);
                // The id and the mode must arrive before Iniciar, which loads with them:
                // TPermissaoView, for one, looks up the user's name by the id there.
                if (tela->UsaID) frame->SetID(IDTela);
                if (tela->UsaModo) frame->SetModo(ModoTela);
                if (tela->AcaoEnter) ActionEnter->setEnabled(true);
                if (tela->Inicia) frame->Iniciar();
            }
        } else if (tela) {
            // Tela vazia.
            if (tela->AcaoEnter) ActionEnter->setEnabled(true);
        }
    } catch (...) {
        // A tela não abriu direito: o Enter da janela fica desligado.
        ActionEnter->setEnabled(false);
        // Runs before the error message is shown, so the panel paints again behind the box and the
        // hand-over fields are already empty.
        finaliza();
        ApplicationPropertiesPrincipalException(std::current_exception());
        return;
    }
    finaliza();
}

// --- menu principal --------------------------------------------------------------------------

QString TPrincipalView::TextoUltimoErro(const QString& ultimoErro)
{
    // Só brancos e caracteres de controle contam como nenhum erro.
    bool vazio = true;
    for (const QChar c : ultimoErro) {
        if (c.unicode() > 32) {
            vazio = false;
            break;
        }
    }
    if (vazio) return QStringLiteral("Não há erros no momento!");
    return QStringLiteral("Último erro:") + CR + ultimoErro;
}

void TPrincipalView::MenuLoginClick(QObject*)
{
    AbreTela(TTelaId::Login);
    // The item stays off while the login screen is open; AtualizaLogin(false) enables it again on
    // logout.
    MenuLogin->setEnabled(false);
}

void TPrincipalView::MenuLogoutClick(QObject*)
{
    AtualizaLogin(false);
}

void TPrincipalView::MenuUltimoErroClick(QObject*)
{
    Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("MenuUltimoErroClick"), __LINE__), TextoUltimoErro(UltimoErro));
}

void TPrincipalView::MenuConfigClick(QObject*)
{
    if (PodeSuporte(QStringLiteral("abrir as Configurações"))) AbreTela(TTelaId::Configuracoes);
}


void TPrincipalView::MenuRestaurarBackupClick(QObject*)
{
    QString backup;
    // Giving up in either dialog ends the method before anything has been created.
    if (!Tools->AbreArquivo(QStringLiteral("Escolha o arquivo de backup..."), QStringLiteral("Backup Firebird|*.fbk"),
                            backup)) {
        return;
    }
    QString pasta;
    if (!Tools->SelecionaPasta(QStringLiteral("Escolha a pasta para o banco restaurado (DBR.fdb)..."), pasta, false)) {
        return;
    }
    // A separator is added only where there is none, so "/dados" and "/dados/" both lead to
    // "/dados/DBR.fdb".
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QDir::separator())) pasta += QDir::separator();
    const QString destino = pasta + QStringLiteral("DBR.fdb");
    // Um banco que já existe nunca é sobrescrito.
    if (QFileInfo::exists(destino)) {
        Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("MenuRestaurarBackupClick"), __LINE__),
                     QStringLiteral("Já existe um arquivo \"DBR.fdb\" na pasta escolhida!") + CR +
                         QStringLiteral("Mova ou apague esse arquivo, ou escolha outra pasta."));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Restaurar Backup..."),
                         QStringLiteral("Restaurar o backup:") + CR + backup + CR + CR + QStringLiteral("para o arquivo:") +
                             CR + destino + QStringLiteral("?"))) {
        return;
    }
    Carregando(true, false);
    auto* t = new TRestauraThread;
    t->Origem = backup;
    t->Destino = destino;
    // finished comes at the end of the thread whatever its result, so the window is enabled again
    // in either case. Having this as context drops the connection if the window goes first.
    connect(t, &QThread::finished, this, [this] { Carregando(false, false); });
    t->start();
}

void TPrincipalView::MenuReiniciarClick(QObject*)
{
    const QString CRLF = QStringLiteral("\r\n");
    if (Tools->Confirma(QStringLiteral("Reiniciar o Sistema"),
                        QStringLiteral("O sistema vai fechar e abrir de novo.") + CRLF +
                            QStringLiteral("Confirme que não há venda ou lançamento em andamento.") + CRLF + CRLF +
                            QStringLiteral("Reiniciar agora?"))) {
        ReiniciaSistema();
    }
}

void TPrincipalView::MenuLoginSuporteClick(QObject*)
{
    const int s = SegundosSuporte();
    if (s > 0) {
        // The seconds are split into minutes and two-digit seconds: 125 gives 125 / 60 = 2 and 125
        // % 60 = 5, shown as "2:05".
        Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("MenuLoginSuporteClick"), __LINE__),
                     QStringLiteral("A janela do suporte já está aberta — faltam %1:%2.")
                         .arg(s / 60)
                         .arg(s % 60, 2, 10, QLatin1Char('0')));
        return;
    }
    if (PodeSuporte(QStringLiteral("liberar o suporte"))) {
        // The 7 is just the number written in the message; the time left is read from
        // SegundosSuporte.
        Tools->Sucesso(QStringLiteral("Suporte liberado por %1 minuto(s).").arg(7));
    }
}

void TPrincipalView::MenuLogoutSuporteClick(QObject*)
{
    EncerraSuporte();
    // Called directly so that the title and the two menu items change at once instead of at the
    // next tick.
    TimerSuporteTimer();
}




void TPrincipalView::MenuGerarChaveClick(QObject*)
{
    if (!GeradorChaves) {
        Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("MenuGerarChaveClick"), __LINE__),
                     QStringLiteral("O Gerador de Chaves ainda não está disponível nesta versão do sistema."));
        return;
    }
    int id = 0;
    int modelo = 0;
    // No screen opens when the generator returns false or leaves the id at 0.
    if (!GeradorChaves(id, modelo) || id == 0) return;
    TelaVoltar = TTelaId::Inicio;
    // Model 55 goes to the NF-e list; every other number goes to the NFC-e list.
    AbreTela(modelo == 55 ? TTelaId::NFe : TTelaId::NFCe);
}


void TPrincipalView::MenuExportBalancaClick(QObject*)
{
    if (!GeraArquivoBalanca) {
        Tools->Aviso(Local(ClassePrincipalView, QStringLiteral("MenuExportBalancaClick"), __LINE__),
                     QStringLiteral("A exportação de produtos para a balança ainda não está disponível nesta versão "
                                    "do sistema."));
        return;
    }
    const QString CRLF = QStringLiteral("\r\n");
    if (!Tools->Confirma(QStringLiteral("Exportar produtos para a balança"),
                         QStringLiteral("Gerar o arquivo com todos os produtos marcados como balança?") + CRLF +
                             QStringLiteral("O arquivo gerado antes será substituído."))) {
        return;
    }
    // The export runs in the window's own thread, so the panel is put up before it and taken down
    // on both ways out.
    Carregando(true, false);
    QString arquivo;
    int quantidade = 0;
    bool ok = false;
    try {
        ok = GeraArquivoBalanca(arquivo, quantidade);
    } catch (...) {
        // The window has to be enabled again before the error travels on to the menu connection,
        // which shows it; otherwise it would stay disabled behind the panel.
        Carregando(false, false);
        throw;
    }
    Carregando(false, false);
    // A false result ends without a message from this method.
    if (ok) Tools->Sucesso(QStringLiteral("%1 produto(s) exportados para:%2%3").arg(quantidade).arg(CRLF, arquivo));
}


void TPrincipalView::MenuAtualizarClick(QObject*)
{
    bool atualizou = false;
    {
        TSobreView sobre(this);
        sobre.exec();
        // The result is copied out so that the dialog is destroyed at the end of the block, before
        // a restart begins.
        atualizou = sobre.Atualizou;
    }
    if (atualizou) ReiniciaSistema();
}

// --- relatórios --------------------------------------------------------------------------------

void TPrincipalView::ImprimeRelatorio(const QString& arquivo, const QAbstractItemModel* dados, double x, double y)
{
    ImpressaoRelatorio().ImprimeRelatorio(arquivo, dados, x, y);
}
