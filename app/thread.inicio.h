#pragma once
// TInicioThread: os trabalhos que não podem travar a janela principal.
//   Modo 0: partida (arquivos do programa, banco, configurações da empresa,
//           tabelas de referência, schemas e relatórios) atrás da tela de
//           carregamento;
//   Modo 1: backup ao fechar a janela;
//   Modo 2: recarga de todas as tabelas de referência (tela de configurações).
//
// Cada passo que falha mostra o seu erro ("Erro ao ...") e, salvo a conexão
// com o banco, o passo seguinte roda. A thread chega à interface só por
// chamadas sincronizadas (a thread espera a interface terminar) e se libera
// sozinha depois de terminar: o criador põe OnTerminate e Principal e chama
// start().
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class IQuorProgresso;
class QTimer;
class TTravaPasta;
class TQuorApi;
class TQuorDB;
struct TVereditoServidor;

// O que a partida pede à janela que a acompanha (a janela principal).
class IJanelaInicio {
public:
    virtual ~IJanelaInicio() = default;
    virtual void SetTitulo(const QString& texto) = 0;
    virtual void ReiniciaSistema() = 0;
    // A janela fecha assim que a carga terminar.
    virtual void FechaAoCarregar() = 0;
    // Guarda o texto do "Último Erro" do menu.
    virtual void GuardaUltimoErro(const QString& erro) = 0;
};

class TInicioThread : public QThread {
    Q_OBJECT
public:
    // Pilha da thread (4 MB).
    static constexpr int TamanhoPilha = 4194304;

    explicit TInicioThread(int modo, QObject* dono = nullptr);
    ~TInicioThread() override;

    // Janela que recebe o título, os erros e as marcas (um IJanelaInicio);
    // posta pelo criador.
    QPointer<QObject> Principal;
    int Modo = 0;
    QString Titulo;
    bool BackupConcluido = false;
    QString Erro;
    // Título da mensagem de erro quando ela já é a do usuário (vazio: o local).
    QString TituloErro;
    int CodigoErro = 0;
    bool AtualizarAgora = false;
    // Resposta à pergunta de criar o banco num local configurado que não
    // existe; o caminho perguntado.
    bool CriarBancoNovo = false;
    QString BancoPerguntado;
    QString NovaSenhaBanco;
    QString MensagemBackup;
    int TipoMensagemBackup = 0;
    // Nomes das tabelas de referência vazias depois da carga.
    QStringList TabelasVazias;
    // A trava da pasta do programa, pela vida toda do programa (uma cópia
    // por pasta, com o banco embarcado ou num servidor): a janela a guarda no
    // fim da carga.
    std::shared_ptr<TTravaPasta> TravaInstalacao;

    // Arquivo de trava da pasta do programa: uma cópia do programa por vez
    // nela (a pasta é uma estação, com uma identidade só).
    static QString ArquivoTravaInstalacao();
    // Quanto a partida espera pela trava que outra cópia tem: a cópia que
    // está fechando (ou reiniciando).
    static constexpr int EsperaTravaEmbarcadoMs = 20000;
    // Prazo da primeira resposta do banco (a criação do arquivo e o primeiro
    // anexo) antes do aviso na tela; os testes trocam (0 volta ao padrão).
    static constexpr int PrazoPrimeiraConexaoPadraoMs = 60000;
    static void DefinePrazoPrimeiraConexao(int ms);
    static int PrazoPrimeiraConexaoMs();
    // Prazo de toda a conversa da partida com o serviço (a oferta de
    // atualização, as tabelas, os schemas e os relatórios): o que não vier
    // nele fica para a próxima verificação, e o login não espera a rede. Os
    // testes trocam (0 volta ao padrão).
    static constexpr int PrazoServicoPadraoMs = 20000;
    static void DefinePrazoServico(int ms);
    static int PrazoServicoMs();
    // Texto do aviso de que o banco não respondeu no prazo.
    static QString AvisoBancoSemResposta(int tipoConexao, const QString& servidor, int segundos);

    // Nomes das tabelas de referência que não puderam ser conferidas no
    // serviço (a consulta ou o download falhou) e das que deram erro na carga.
    QStringList TabelasNaoBaixadas;
    QStringList TabelasComErro;

    // Roda na thread da interface quando o trabalho termina (também quando
    // uma falha escapou); depois a thread é liberada.
    std::function<void(TInicioThread* thread)> OnTerminate;

    // O trabalho do modo (na thread própria, por run()).
    void Execute();

    // Rotinas sincronizadas (rodam na thread da interface).
    void SyncTitulo();
    void SyncPerguntaAtualizacao();
    void SyncPerguntaCriaBanco();
    void SyncReinicia();
    // Pede a senha nova do banco, recusada pelo servidor (NovaSenhaBanco).
    void SyncPerguntaSenhaBanco();
    void SyncErro();
    void SyncResultadoBackup();
    // Aviso das tabelas de referência que ficaram vazias (sem arquivo que o
    // programa leve e sem o serviço para baixar).
    void SyncTabelasVazias();
    static void AvisoTabelasVazias(const QStringList& vazias);
    // O resultado da recarga pedida na tela de configurações: sucesso só
    // quando cada tabela foi conferida no serviço e carregada.
    void AvisoResultadoRecarga() const;

    // Recarrega as dez tabelas de referência, cada uma com a sua falha.
    void CarregaTabelas(TQuorDB& db, TQuorApi& api, bool verificar, bool forcar);
    // O banco local antes da abertura: cabeçalho e o resultado da verificação
    // da última saída. false quando a partida para (a mensagem já foi dada).
    bool ConfereBancoAntesDeAbrir(TQuorDB& db, const QString& arquivoBanco);
    // Num servidor: os danos que a verificação de outra estação achou, lidos
    // ao lado do banco antes de abri-lo. false quando a partida para.
    bool ConfereVereditoNoServidor(TQuorDB& db);
    // Conta ao usuário quais tabelas de referência ficaram vazias.
    void AvisaTabelasVazias(TQuorDB& db);
    // As tabelas de referência vazias no banco; false quando não se pôde ler.
    static bool ListaTabelasVazias(TQuorDB& db, QStringList& vazias);

    // A partida foi interrompida por um pedido de encerramento (do sistema,
    // ou requestInterruption()): ela para no passo seguinte, sem perguntas e
    // sem mostrar as falhas que o encerramento causou. Os outros modos vão
    // até o fim (o backup da saída não é cortado).
    bool Interrompida() const;
    // A partida está parada na primeira conexão ao banco, que ainda não
    // respondeu (a conexão só volta quando o servidor responde ou desiste).
    bool EsperandoPrimeiraConexao() const;

protected:
    void run() override;

private:
    void ExecutaInicio();
    void ExecutaBackup();
    void ExecutaRecarga();
    // Roda a rotina na thread da interface e espera.
    void Sincroniza(void (TInicioThread::*rotina)());
    void Falha(int codigo, const QString& erro);
    std::shared_ptr<IQuorProgresso> NovoProgresso();
    IJanelaInicio* Janela() const;
    // A trava da pasta do programa, esperando até esperaMs; sem ela a
    // partida mostra por quê e termina (false).
    bool PegaTravaInstalacao(int esperaMs, std::shared_ptr<TTravaPasta>& trava);

    // Vigia da primeira resposta do banco: a thread arma antes de esperar o
    // banco e desarma quando ele respondeu; um relógio na thread da interface
    // avisa quem está na frente da máquina quando o prazo passa (a thread
    // pode estar presa dentro da biblioteca do Firebird).
    void ArmaVigia();
    void DesarmaVigia();
    void ConfereVigia();
    QTimer* m_vigia = nullptr;
    std::atomic<qint64> m_vigiaDesde{-1};
    std::atomic<quint64> m_vigiaAnexos{0};
    // O veredito do servidor já lido (e decidido) pela conferência do arquivo
    // local, para a conferência do servidor não o ler de novo.
    std::shared_ptr<TVereditoServidor> m_vereditoLido;
    std::atomic<bool> m_naPrimeiraConexao{false};
    std::atomic<bool> m_vigiaAvisou{false};
    int m_vigiaTipo = 0;
    QString m_vigiaServidor;
};
