#pragma once
// TQuorApi: o cliente do serviço web da Velmarde (downloads conferidos por
// SHA-1, instalação de schemas e relatórios, atualização do executável,
// relatórios de versão e de envio, backup online).
//
// Objeto simples: quem usa cria um, põe o Progresso, chama uma ou algumas
// operações e o libera no mesmo método. Cada requisição monta e libera o seu
// próprio cliente HTTP (libcurl sobre OpenSSL, certificado do servidor e nome
// do host conferidos).
//
// O endereço do serviço, as credenciais e a AC extra vêm das configurações
// desta máquina (TConfiguracaoApi).
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

#include "data/QuorTypes.h"

class IQuorProgresso;

// Falha de uma operação com o serviço: Mensagem() é a frase que o usuário lê
// (a causa e o que fazer, em português); o texto técnico (rota, endereço,
// código da libcurl, resposta do servidor) fica em Detalhe() e no Erros.log.
class EQuorServico : public EQuor {
public:
    EQuorServico(const QString& causa, const QString& detalhe);
    const QString& Causa() const noexcept { return m_causa; }
    const QString& Detalhe() const noexcept { return m_detalhe; }

private:
    QString m_causa;
    QString m_detalhe;
};

// Configurações do cliente (".\Config.ini", seção [DADOS]); chaves que só
// existem quando alguém as põe no arquivo. Sem a chave vale o padrão.
//   "Api Endereco"  endereço base do serviço, sem "/" no fim
//   "Api Usuario"   usuário da autenticação básica
//   "Api Senha"     senha da autenticação básica, cifrada com Codifica
//   "Api CA"        arquivo PEM com certificado(s) de AC aceitos além dos do
//                   sistema (".\" relativo à pasta do programa)
struct TConfiguracaoApi {
    QString Endereco;
    QString Usuario;
    QString Senha;     // já decifrada; só em memória, nunca em log ou mensagem
    QString ArquivoCA; // caminho resolvido; vazio = só as AC do sistema

    static QString EnderecoPadrao();
    static QString UsuarioPadrao();
    static QString SenhaPadrao();

    // As configurações em vigor (lidas do Config.ini a cada chamada).
    static TConfiguracaoApi Atual();
};

// Objeto JSON que guarda a ordem dos membros (o QJsonObject os ordena pelo
// nome): os corpos das requisições vão na ordem em que foram montados.
class TJsonObjeto {
public:
    TJsonObjeto& Insere(const QString& nome, const QJsonValue& valor);
    // Texto JSON compacto, em UTF-8.
    QByteArray Compacto() const;
    QJsonObject Objeto() const;

private:
    QList<QPair<QString, QJsonValue>> m_membros;
};

class TQuorApi {
public:
    TQuorApi();
    ~TQuorApi();
    TQuorApi(const TQuorApi&) = delete;
    TQuorApi& operator=(const TQuorApi&) = delete;

    // Pode ficar vazio: então nenhum progresso é relatado.
    std::shared_ptr<IQuorProgresso> Progresso;
    // Último elemento da rota do download em andamento.
    QString ArquivoAtual;
    // SHA-1 do pacote do programa achado por ExisteAtualizacao.
    QString HashAtualizacao;
    // Prazo total de cada requisição, em milissegundos (0: sem prazo total,
    // só os de conexão e de transferência parada).
    long PrazoTotalMs = 0;
    // Prazo da consulta de atualização na partida: sem rede, ela desiste
    // logo e a partida segue.
    static constexpr long PrazoVerificacaoAtualizacaoMs = 4000;
    // Prazo de um conjunto de requisições (as da partida, por exemplo): cada
    // uma espera no máximo o que sobra dele, e depois dele nenhuma sai (a
    // falha é a do serviço que não respondeu). Sem fim por padrão.
    QDeadlineTimer PrazoGeral{QDeadlineTimer::Forever};

    // Caminho completo do executável em uso (atualização). Por padrão o do
    // processo; os testes apontam para um arquivo da pasta temporária.
    QString CaminhoExecutavel;
    // Troca de nome de arquivo usada pela atualização (os testes simulam falhas).
    std::function<bool(const QString& de, const QString& para)> MoveArquivo;

    // --- Operações básicas (todas levantam EQuor na falha) ---
    // AConteudo nulo levanta "AConteudo (JSON) não pode ser nulo.".
    bool API_POST(const QString& ARota, const TJsonObjeto* AConteudo, QJsonValue& AResposta);
    bool API_GET(const QString& ARota, QJsonValue& AResposta);
    bool API_UPLOAD(const QString& ARota, const QString& AArquivo);
    // ARota é a rota completa do hash ("/api/download/hash/" + arquivo).
    QString API_HASH(const QString& ARota, QString& AHash);
    bool API_DOWNLOAD(const QString& ARota, const QString& ADestino, const QString& AHashEsperado,
                      bool ADescompactar);
    // O prazo total da próxima requisição: PrazoTotalMs limitado ao que sobra
    // de PrazoGeral (0: sem prazo total). Lança quando PrazoGeral já acabou.
    long PrazoDaRequisicao() const;

    // Relata o andamento de um download (tamanho esperado, bytes recebidos).
    void ProgressoDownload(int64_t esperado, int64_t recebido);
    // Texto do tamanho: "%.1f MB de %.1f MB" a partir de 1.048.576 bytes
    // esperados, senão "%.0f KB de %.0f KB".
    static QString TextoTamanho(int64_t esperado, int64_t recebido);

    // --- Arquivos do serviço (nunca levantam) ---
    // false quando o arquivo local já é o publicado e também quando a
    // conferência ou o download falhou; a falha põe o nome do arquivo em
    // FalhasDownload (quem pediu sabe o que não pôde ser conferido).
    bool BaixaSeDiferente(const QString& ARota, const QString& ALocal);
    QStringList FalhasDownload;
    bool BaixaMunicipios();
    bool BaixaNCM();
    bool BaixaIBPT();
    bool BaixaCEST();
    bool BaixaANP();
    bool BaixaCBENEF();
    bool BaixaCFOP();
    bool BaixaCENQ_IPI();
    bool BaixaCCLASSTRIB();
    bool BaixaContabilidades();
    bool BaixaSchemas();
    bool BaixaReports();

    // --- Schemas e relatórios ---
    bool SchemasAusentes();
    void InstalaSchemas();   // levanta
    bool ReportsAusentes();
    void InstalaReports();   // levanta

    // --- Bibliotecas e arquivos do Firebird (só no Windows baixam algo) ---
    void VerificaDLLs();                 // levanta na falha do download
    bool VerificaArquivosFirebird();     // false só para tipo de conexão desconhecido
    bool BaixaFirebirdEmbarcado();
    bool BaixaFirebirdRede();
    bool BaixaFirebirdInstalador();
    // Esta plataforma traz do serviço os arquivos do Firebird e do libxml2?
    // (Windows sim; no Linux eles vêm dos pacotes do sistema.)
    bool BaixaArquivosDaPlataforma;

    // --- Atualização do programa (nunca levantam) ---
    // false também quando o serviço não respondeu: então ServicoAlcancado
    // fica false (não há como dizer que não existe versão nova).
    bool ExisteAtualizacao();
    bool ServicoAlcancado = true;
    // Status HTTP da última resposta de API_GET (0: sem resposta).
    long UltimoStatusHttp = 0;
    bool AtualizaSistema();
    void LimpaAtualizacao();
    // Pacote e executável desta plataforma ("Balvex.zip"/"Balvex.exe" no
    // Windows; "Balvex-linux.zip"/"balvex" no Linux).
    static QString PacoteSistema();
    static QString ExecutavelPacote();

    // --- Relatórios ao serviço e backup online ---
    // Documento da empresa: o CNPJ limpo (LimpaDoc) ou, vazio, o CPF limpo.
    static QString DocumentoEmpresa(const QString& cnpj, const QString& cpf);
    // Nunca levantam; false sem documento (nenhuma requisição) ou na falha.
    bool InformaVersao(const QString& cnpj, const QString& cpf);
    bool RegistraRelatorioXml(int modelo, bool emitido, const QString& cnpj, const QString& cpf);
    // Levanta em toda falha. Com conexão em rede não faz nada.
    void BackupOnline(const QString& ACNPJ, const QString& AArquivo);

private:
    void Reporta(int total, int posicao, const QString& titulo, const QString& texto);
    bool PreparaFirebirdEmbarcado();
    bool PreparaFirebirdInstalado();
    bool PreparaFirebirdRede();
    int64_t m_ultimaPosicao = -1;
    QString m_ultimoTexto;
};

// Último elemento de uma rota ou caminho ("/api/download/NCMs.txt" -> "NCMs.txt").
QString UltimoElemento(const QString& rota);
