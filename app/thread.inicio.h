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

#include <functional>
#include <memory>

class IQuorProgresso;
class TQuorApi;
class TQuorDB;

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
    QString MensagemBackup;
    int TipoMensagemBackup = 0;
    // Nomes das tabelas de referência vazias depois da carga.
    QStringList TabelasVazias;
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
    // Conta ao usuário quais tabelas de referência ficaram vazias.
    void AvisaTabelasVazias(TQuorDB& db);

    // A partida foi interrompida por um pedido de encerramento (do sistema,
    // ou requestInterruption()): ela para no passo seguinte, sem perguntas e
    // sem mostrar as falhas que o encerramento causou. Os outros modos vão
    // até o fim (o backup da saída não é cortado).
    bool Interrompida() const;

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
};
