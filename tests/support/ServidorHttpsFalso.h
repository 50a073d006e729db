#pragma once
// Serviço web falso de uma autorizadora (SEFAZ) para os testes do transporte
// HTTPS e dos serviços web: um servidor HTTPS em 127.0.0.1, numa porta livre
// escolhida na hora, atendendo numa thread própria. Registra cada requisição
// (método, rota, cabeçalhos, corpo, certificado do cliente) e devolve a
// resposta preparada pelo teste. Pode exigir certificado de cliente, nunca
// responder (para testar tempo esgotado) ou apresentar um certificado de
// servidor fora da AC de teste (para testar a recusa).
//
// O servidor para sozinho no destrutor, em Parar() ou quando passa o seu
// tempo de vida (LimiteSegundos), o que vier primeiro.
//
//   TServidorHttpsFalso::TOpcoes op;
//   op.ExigirCertificadoCliente = true;
//   TServidorHttpsFalso sefaz(op);
//   ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
//   sefaz.Responde(resposta107);                 // qualquer rota
//   ssl.SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
//   ... envia para sefaz.Url("/ws/NFeStatusServico4.asmx") ...
//   EXPECT_EQ(sefaz.UltimaRequisicao().Cabecalhos.value("soapaction"), "\"...\"");
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Resposta preparada pelo teste.
struct TRespostaHttps {
    int Status = 200;
    QByteArray Corpo;
    QByteArray TipoConteudo = QByteArrayLiteral("application/soap+xml; charset=utf-8");
    // Cabeçalhos extras ("Location" de um redirecionamento, p.ex.).
    QList<QPair<QByteArray, QByteArray>> Cabecalhos;
    // Manda o corpo um byte de cada vez, com esta pausa entre eles (0 = de uma vez).
    int GotejarMs = 0;
    // Corpo gerado na hora com tantos bytes (em vez de Corpo), sem
    // Content-Length: o fim é o fechamento da conexão.
    qint64 BytesGerados = 0;
    // Lê a requisição (e a registra) e fecha a conexão sem responder: a
    // resposta que se perde no caminho depois de o servidor ter recebido.
    bool FecharSemResposta = false;
    // Lê a requisição (e a registra) e fica calado com a conexão aberta até
    // o cliente desistir: o serviço que nunca responde, só nesta requisição.
    bool Segurar = false;
};

// Requisição recebida.
struct TRequisicaoHttps {
    QByteArray Metodo;                       // "POST"
    QByteArray Rota;                         // "/ws/x.asmx?wsdl" (como veio)
    QMap<QByteArray, QByteArray> Cabecalhos; // nomes em minúsculas, valores como vieram
    QByteArray Corpo;
    bool ComCertificadoCliente = false;      // o cliente apresentou certificado
    QString SujeitoCertificadoCliente;       // "CN=EMPRESA TESTE:12345678000195,..." (uma linha)
};

class TServidorHttpsFalso {
public:
    struct TOpcoes {
        // Exige certificado de cliente emitido pela AC de TCertificadosTeste
        // (o PFX de empresa); sem ele o aperto de mão TLS falha.
        bool ExigirCertificadoCliente = false;
        // Apresenta um certificado auto-assinado para 127.0.0.1 (fora da AC
        // de teste): o cliente que verifica o servidor deve recusar.
        bool CertificadoNaoConfiavel = false;
        // Tempo de vida máximo do servidor; depois disso para de atender.
        // Rede de segurança contra um teste pendurado, abaixo do limite de
        // cada teste no ctest (300 s): numa máquina carregada um teste de
        // várias estações passa de um minuto, e uma autorizadora que some no
        // meio dele vira falha de comunicação que não existe.
        // 0: sem limite (programas de medida que rodam um dia de vendas).
        int LimiteSegundos = 280;
        // Quantas requisições ficam guardadas (as últimas); -1 guarda todas.
        // A contagem de QuantidadeRequisicoes vale para todas as recebidas.
        int RequisicoesGuardadas = -1;
        // Atende cada conexão numa thread própria (vários clientes ao mesmo
        // tempo; uma conexão calada não segura as outras).
        bool Simultaneas = false;
    };

    TServidorHttpsFalso();
    explicit TServidorHttpsFalso(const TOpcoes& opcoes);
    ~TServidorHttpsFalso();
    TServidorHttpsFalso(const TServidorHttpsFalso&) = delete;
    TServidorHttpsFalso& operator=(const TServidorHttpsFalso&) = delete;

    bool Ok() const { return m_erro.isEmpty(); }
    QString Erro() const { return m_erro; }
    int Porta() const { return m_porta; }
    // "https://127.0.0.1:<porta>"
    QString Endereco() const;
    // Endereco() + rota (a rota começa com "/").
    QString Url(const QString& rota) const;

    // Resposta padrão, para qualquer rota sem resposta própria (de início:
    // 200 com corpo vazio).
    void Responde(const TRespostaHttps& resposta);
    // Resposta de uma rota (sem a parte "?..."); vale sobre a padrão.
    void Responde(const QByteArray& rota, const TRespostaHttps& resposta);
    // Respostas de uma rota em ordem, uma por requisição; a última se repete.
    void RespondeEmSequencia(const QByteArray& rota, const QList<TRespostaHttps>& respostas);
    // Resposta de uma rota feita na hora a partir da requisição (vale sobre
    // as outras formas); roda na thread do servidor.
    void RespondeCom(const QByteArray& rota, std::function<TRespostaHttps(const TRequisicaoHttps&)> resposta);
    // Com true, lê a requisição (e a registra) mas nunca responde: a conexão
    // fica aberta até o cliente desistir ou o servidor parar.
    void NuncaResponder(bool nunca = true);
    // Autorizadora estrita: cada requisição passa por conferir antes da
    // resposta; um motivo não vazio faz o servidor recusá-la com HTTP 500 e
    // uma falha SOAP com o motivo (a requisição fica registrada, e o motivo
    // em Recusas()). Ver ValidaPedidoSefaz.h.
    void ConfereCom(std::function<QString(const TRequisicaoHttps&)> conferir);
    QList<QString> Recusas() const;

    QList<TRequisicaoHttps> Requisicoes() const;
    // A última requisição registrada (vazia quando não veio nenhuma).
    TRequisicaoHttps UltimaRequisicao() const;
    int QuantidadeRequisicoes() const;
    // Espera (no máximo ms) até haver pelo menos n requisições registradas.
    bool EsperaRequisicoes(int n, int ms = 5000) const;
    // Tempo que a autorizadora gastou com as requisições atendidas (da
    // requisição lida à resposta escrita, sem o aperto de mão), somado, e
    // quantas foram: a parte do envio que é dela, não do programa.
    double TempoAtendimentoMs() const;
    int RequisicoesAtendidas() const { return m_atendidas.load(); }
    // Conexões aceitas (inclusive as que falharam no aperto de mão TLS).
    int QuantidadeConexoes() const { return m_conexoes.load(); }
    // Chamada na thread do servidor a cada conexão aceita, antes do aperto de
    // mão TLS: a hora em que o documento começa a sair do cliente.
    void AoConectar(std::function<void()> aviso);

    // Para de atender e espera a thread terminar (o destrutor também chama).
    void Parar();

    // AC de teste que assina o certificado do servidor (arquivo PEM): é o
    // que o cliente acrescenta às AC confiáveis.
    static QString ArquivoCAServidor();
    // AC que emite os certificados A1 de teste (TCertificadosTeste::CAPem).
    static QString ArquivoCAClientes();

private:
    void Atende();
    void Conversa(int socket);

    TOpcoes m_opcoes;
    QString m_erro;
    int m_porta = 0;
    int m_escuta = -1;
    void* m_ctx = nullptr; // SSL_CTX
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_nuncaResponder{false};
    std::atomic<int> m_conexoes{0};
    std::function<void()> m_aoConectar;
    std::thread m_thread;
    std::function<QString(const TRequisicaoHttps&)> m_conferir;
    QList<QString> m_recusas;
    std::vector<std::thread> m_conversas; // só com Simultaneas; só a thread de Atende mexe
    mutable std::mutex m_trava;
    TRespostaHttps m_padrao;
    QMap<QByteArray, TRespostaHttps> m_respostas;
    QMap<QByteArray, QList<TRespostaHttps>> m_sequencias;
    QMap<QByteArray, std::function<TRespostaHttps(const TRequisicaoHttps&)>> m_funcoes;
    QList<TRequisicaoHttps> m_requisicoes;
    int m_totalRequisicoes = 0;
    std::atomic<long long> m_atendimentoNs{0};
    std::atomic<int> m_atendidas{0};
};
