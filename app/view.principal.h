#pragma once

#include <QStringList>

// TPrincipalView: a janela principal. Cria os objetos de serviço, roda a
// partida atrás da tela de carregamento, cuida do estado de login dos menus e
// da barra de estado, hospeda a tela atual (uma por vez, escolhida pelo
// número) e decide no fechamento se o backup roda antes.
#include "app/thread.inicio.h"
#include "widgets/QuorNavegador.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QStatusBar;
class QTimer;
class TListaImagens;
class TEnvioContingencia;
class TPadraoView;
class TReiniciador;
class IFonteMunicipios;

class TPrincipalView : public QMainWindow, public IAvisosJanela, public INavegador, public IJanelaInicio {
    Q_OBJECT
public:
    // iniciaCarregamento false não roda a partida (testes da troca de telas).
    explicit TPrincipalView(QWidget* pai = nullptr, bool iniciaCarregamento = true);
    ~TPrincipalView() override;

    // --- componentes ---
    QWidget* PanelViews = nullptr;
    QScrollArea* ScrollViews = nullptr; // rolagem do painel das telas
    QLabel* ImageLogo = nullptr;
    QLabel* LabelCertificado = nullptr;
    QLabel* LabelNFPendentes = nullptr;
    QLabel* LabelNFCPendentes = nullptr;
    QLabel* LabelCTPendentes = nullptr;
    QLabel* LabelCTOSPendentes = nullptr;
    QLabel* LabelMDFNaoEncerrados = nullptr;
    QLabel* LabelNFCContingencia = nullptr; // NFC-e em contingência aguardando transmissão
    QStatusBar* StatusBarPrincipal = nullptr;
    QList<QLabel*> PainelStatus; // os cinco painéis da barra de estado
    QFrame* PanelCarregando = nullptr;
    QLabel* ImageCarregando = nullptr;
    QLabel* LabelTituloCarregando = nullptr;
    QLabel* LabelDescr = nullptr;
    QProgressBar* barra = nullptr;
    QTimer* TimerCarregando = nullptr;
    QTimer* TimerSuporte = nullptr;
    QTimer* TimerVirada = nullptr;
    TReiniciador* Reiniciador = nullptr;
    TListaImagens* ImageList24 = nullptr;
    // Imagens de 150 pixels dos botões da tela inicial.
    TListaImagens* ImageList150 = nullptr;
    QAction* ActionEnter = nullptr;

    // Menu principal.
    QMenu* MenuSistema = nullptr;
    QMenu* MenuCadastros = nullptr;
    QMenu* MenuFinanceiro = nullptr;
    QMenu* MenuFiscal = nullptr;
    QMenu* MenuOutros = nullptr;
    QMenu* MenuSobre = nullptr;
    QAction *MenuLogin = nullptr, *MenuLogout = nullptr, *MenuUltimoErro = nullptr, *MenuConfig = nullptr,
            *MenuAuditoria = nullptr, *MenuRestaurarBackup = nullptr, *MenuReiniciar = nullptr,
            *MenuLoginSuporte = nullptr, *MenuLogoutSuporte = nullptr;
    QAction *MenuUsuarios = nullptr, *MenuProdutos = nullptr, *MenuProdutoGrupo = nullptr, *MenuClientes = nullptr,
            *MenuFornecedor = nullptr, *MenuDespesaGrupo = nullptr, *MenuVendedores = nullptr,
            *MenuImportarEstoqueXML = nullptr;
    QAction *MenuCaixa = nullptr, *MenuVendas = nullptr, *MenuDespesas = nullptr, *MenuBalanco = nullptr,
            *MenuContasPagar = nullptr;
    QAction *MenuNFC = nullptr, *MenuNFe = nullptr, *MenuMDF = nullptr, *MenuCTE = nullptr, *MenuCTEOS = nullptr,
            *MenuDfe = nullptr, *MenuTrib = nullptr, *MenuRelatorioEnvioXML = nullptr, *MenuGerarChave = nullptr;
    QAction *MenuEtiquetas = nullptr, *MenuRelatorios = nullptr, *MenuExportBalanca = nullptr,
            *MenuPedido = nullptr, *MenuOrcamento = nullptr, *MenuMesas = nullptr;
    QAction *MenuNovidades = nullptr, *MenuAtualizar = nullptr;

    // --- estado da janela ---
    bool AnimaBarra = false;
    bool FecharAoCarregar = false;
    bool Logado = false;
    bool HouveLogin = false;
    bool SaidaConfirmada = false;
    QString UltimoErro;
    QString TituloBase;
    bool ContabilidadeVerificada = false;
    bool InutilizacaoOferecida = false;
    int PendentesNF55 = 0;
    int PendentesNF65 = 0;
    // Das NFC-e pendentes, as emitidas em contingência à espera do envio automático.
    int NFCEmContingencia = 0;
    int PendentesCT57 = 0;
    int PendentesCT67 = 0;
    int MDFNaoEncerrados = 0;
    // MDF-e presos em "transmitindo" (enviados sem desfecho).
    int MDFTransmitindo = 0;
    // Transmissão em segundo plano das NFC-e em contingência (ligada depois do
    // primeiro login enquanto a NFC-e estiver ativa).
    std::unique_ptr<TEnvioContingencia> EnvioContingencia;
    void AtualizaContingencia();
    void AtualizaEnvioContingencia();
    QDateTime InicioSessao;

    // --- campos de passagem entre telas ---
    TTelaId TelaAtual = TTelaId::Nenhuma;
    QPointer<TPadraoView> FrameAtual;
    int IDTela = 0;
    int ModoTela = 0;
    TTelaId TelaVoltar = TTelaId::Inicio;
    TTelaId TelaRetorno = TTelaId::Nenhuma;
    int IDRetorno = 0;
    int IDSelecionado = 0;
    TFiltroVendas FiltroVendas;

    // --- operações ---
    void Carregando(bool mostrar, bool animaBarra) override;
    void SetTitulo(const QString& texto) override;
    void AtualizaTitulo();
    QString MontaTitulo();
    void AtualizaLogin(bool logado);
    void AtualizaMenusFiscais();
    void AtualizaPendentes();
    void AvisaNFPendentes();
    // Depois do primeiro login da partida: oferece ao usuário a inutilização
    // dos números sem nota que nenhuma nota vai usar (os do aviso dos
    // pendentes), faixa a faixa.
    void OfereceInutilizacaoSemNota();
    void AvisaMDFNaoEncerrados();
    void AvisaComprasSemValer();
    void IniciaTimerSuporte();
    void TerminaCarregando(TInicioThread* sender);
    void TerminaBackup(TInicioThread* sender);
    // Pedido de encerramento do sistema (SIGTERM/SIGINT/SIGHUP): fecha sem
    // perguntas e sem o backup de fechamento; uma partida em andamento para
    // no passo seguinte, e um backup em andamento é interrompido (o arquivo
    // dele sai; as cópias anteriores ficam) antes do fim.
    void EncerraPorPedidoDoSistema();
    // A saída que o usuário confirmou ("Deseja realmente sair do Sistema?"
    // Sim): verdadeiro quando a janela pode fechar já; senão o backup da
    // saída começou e a janela fecha quando ele terminar.
    bool SaiDepoisDaConfirmacao();
    void ReiniciaSistema() override;
    void ReiniciadorAntesReiniciar(QObject* sender);
    void VerificaContabilidade();
    void AtualizaVencimentoCertificado();
    void AvisaCertificado();
    // Erro que escapou de um tratador de evento (a tela continua usável).
    void ApplicationPropertiesPrincipalException(std::exception_ptr erro);
    // Texto da caixa do erro inesperado: a mensagem (com as linhas amigáveis
    // antes dela quando é o erro de texto maior que o campo), o local da falha
    // (vazio: desconhecido) e o caminho de execução, um quadro por linha.
    static QString TextoErroInesperado(const QString& mensagem, const QString& localFalha,
                                       const QStringList& caminho);
    // Texto do "Último Erro" do menu.
    static QString TextoUltimoErro(const QString& ultimoErro);

    // --- menu principal (os itens que só abrem uma tela vão direto à troca) ---
    void MenuLoginClick(QObject* sender = nullptr);
    void MenuLogoutClick(QObject* sender = nullptr);
    void MenuUltimoErroClick(QObject* sender = nullptr);
    void MenuConfigClick(QObject* sender = nullptr);
    void MenuRestaurarBackupClick(QObject* sender = nullptr);
    void MenuReiniciarClick(QObject* sender = nullptr);
    void MenuLoginSuporteClick(QObject* sender = nullptr);
    void MenuLogoutSuporteClick(QObject* sender = nullptr);
    void MenuGerarChaveClick(QObject* sender = nullptr);
    void MenuExportBalancaClick(QObject* sender = nullptr);
    void MenuAtualizarClick(QObject* sender = nullptr);

    // Gerador de chaves fiscais (janela modal): true com a NF criada (id e
    // modelo). Vazio enquanto a emissão de NF não está no programa: o menu
    // avisa que a função ainda não está disponível.
    std::function<bool(int& id, int& modelo)> GeradorChaves;
    // Exportação dos produtos de balança: true com o arquivo gerado e a
    // quantidade de produtos (a função avisa as suas falhas). Vazio enquanto
    // a exportação não está no programa: o menu avisa que ainda não está disponível.
    std::function<bool(QString& arquivo, int& quantidade)> GeraArquivoBalanca;

    // Troca de tela: enfileirada; a tela atual não faz nada.
    void AbreTela(TTelaId tela) override;
    void TrocaTela(TTelaId tela);
    void MostraInicio() override;
    void LimpaFiltroVendas();

    // Impressão de um modelo de ".\report\" com os dados (ajustes em mm).
    void ImprimeRelatorio(const QString& arquivo, const QAbstractItemModel* dados, double x = 0, double y = 0) override;

    // Relógios.
    void TimerCarregandoTimer();
    void TimerSuporteTimer();
    void TimerViradaTimer();

    // Textos das contagens de pendentes.
    static QString TextoPendentesNF(int n, int modelo);
    static QString TextoPendentesCT(int n, int modelo);
    static QString TextoMDFNaoEncerrados(int n);
    static QString TextoMDFTransmitindo(int n);
    // Textos dos avisos do fim da carga.
    // nfcContingencia: quantas das nf65 estão em contingência (o envio é automático);
    // mdfTransmitindo: MDF-e presos em transmissão.
    // semNota: um parágrafo (TextoSemNota) por série com números tomados por
    // computadores que pararam antes de gravar a nota, que nenhuma nota usará.
    static QString MensagemNFPendentes(int nf55, int nf65, int ct57, int ct67, int nfcContingencia = 0,
                                       int mdfTransmitindo = 0, const QStringList& semNota = {});
    // Os números de uma série sem nota: o modelo desligado, ou a série que não
    // é mais a em uso.
    static QString TextoSemNota(int modelo, const QString& serie, const QStringList& numeros, bool modeloAtivo,
                                const QString& serieEmUso);
    static QString MensagemMDFNaoEncerrados(int n);

    // INavegador.
    void DefineIDTela(int id) override { IDTela = id; }
    void DefineModoTela(int modo) override { ModoTela = modo; }
    TTelaId TelaAberta() const override { return TelaAtual; }
    TPadraoView* FrameAberto() const override;
    TTelaId TelaDeVolta() const override { return TelaVoltar; }
    void DefineTelaDeVolta(TTelaId tela) override { TelaVoltar = tela; }
    int IDPassado() const override { return IDTela; }
    TTelaId TelaDeRetorno() const override { return TelaRetorno; }
    int IDDeRetorno() const override { return IDRetorno; }
    void DefineRetorno(TTelaId tela, int id) override
    {
        TelaRetorno = tela;
        IDRetorno = id;
    }
    int IDEscolhido() const override { return IDSelecionado; }
    void DefineIDEscolhido(int id) override { IDSelecionado = id; }
    void GuardaFiltroVendas(const TFiltroVendas& filtro) override { FiltroVendas = filtro; }
    TFiltroVendas RetiraFiltroVendas() override;
    // IJanelaInicio.
    // O banco não abriu: a janela fecha no fim da carga e o programa sai com
    // erro (status 1), depois da mensagem.
    void FechaAoCarregar() override
    {
        FecharAoCarregar = true;
        CodigoSaida = 1;
    }
    void GuardaUltimoErro(const QString& erro) override { UltimoErro = erro; }

    // IAvisosJanela.
    void MostraProgresso(int maximo, int posicao, const QString& titulo, const QString& texto) override;
    void MostraTituloCarregando(const QString& titulo) override;
    void MostraDescricaoCarregando(const QString& texto) override;
    void Redesenha() override { repaint(); }
    void MostraVendedor(const QString& nome) override;

    // Hora atual (os testes trocam).
    std::function<QDateTime()> Agora;
    // Termina a aplicação sem perguntar nada (os testes trocam), com o status
    // de saída CodigoSaida (0, salvo quando a partida não abriu o banco).
    std::function<void()> AoTerminarAplicacao;
    int CodigoSaida = 0;
    // Chamado na thread da interface quando a thread do backup vai começar
    // (os testes conferem o que ainda roda nesse instante).
    std::function<void()> AoComecarBackup;

    // Número de telas criadas até agora (cada troca que cria uma tela conta).
    int TelasCriadas() const { return m_telasCriadas; }

signals:
    // O fim da carga terminou (avisos mostrados, relógio da virada ligado).
    void CarregamentoTerminado();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void FormCreate(bool iniciaCarregamento);
    void CriaComponentes();
    void CriaMenu();
    void CriaPainelCarregando();
    void PosicionaPainel();
    void TerminaAplicacao();
    void IniciaThread(int modo, void (TPrincipalView::*aoTerminar)(TInicioThread*));

    bool m_terminando = false;
    bool m_backupRodando = false;
    bool m_partidaRodando = false;
    bool m_encerrarPorPedido = false;
    QPointer<TInicioThread> m_partida; // a thread da partida enquanto ela roda
    // A trava da pasta do programa que o banco embarcado pede enquanto o
    // programa vive (nenhuma outra cópia abre nesta pasta).
    std::shared_ptr<TTravaPasta> m_travaInstalacao;
    int m_telasCriadas = 0;
    QList<QPixmap> m_quadros;
    std::shared_ptr<IFonteMunicipios> m_fonteMunicipios; // a registrada por esta janela // quadros da animação de carregamento (26 a 36)
};

// A janela principal do programa (nula antes de ela ser criada e depois de destruída).
extern TPrincipalView* PrincipalView;
