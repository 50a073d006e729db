#pragma once
// Configurações do componente fiscal: cinco partes (geral, web services,
// certificado, arquivos e pastas, responsável técnico), com os padrões, as
// regras de valor, o repasse imediato ao objeto de segurança do componente, a
// leitura e a gravação num documento INI e o cálculo das pastas dos
// documentos.
//
// Seções do INI: "DFe" e "Proxy" são fixas; as demais chaves vão na seção do
// modelo de documento (SessaoIni, "NFe" na NF-e) e só são lidas e gravadas
// quando SessaoIni não é vazia.
//
// Segredos (senha do certificado, senha do proxy, CSRT) só vão para o INI
// cifrados com ChaveCryptINI; sem essa chave eles não são gravados. A
// leitura continua aceitando as formas antigas (Base64 simples, senha do
// proxy cifrada com o servidor, CSRT em claro).
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxExcecao.h"
#include "platform/ArquivoIni.h"
#include "platform/DocumentosBR.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDoxDFe;
class TConfiguracoes;

// Número lido do INI fora da faixa de uma enumeração.
class EDoxConversaoEnumeradoException : public EDoxException {
public:
    using EDoxException::EDoxException;
};

// Tabelas de serviços embutidas no programa (uma por nome de recurso, como
// "DoxNFeServicos"). Registrar de novo o mesmo nome troca a função.
void RegistrarRecursoServicos(const QString& nome, std::function<QByteArray()> conteudo);
// Conteúdo do recurso; vazio quando o nome não foi registrado.
QByteArray LerRecursoServicos(const QString& nome);

// ---------------------------------------------------------------------------
// Fuso horário usado nas datas dos documentos.

enum class TTimeZoneModoDeteccao : uint8_t { tzSistema, tzPCN, tzManual };

class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao = TTimeZoneModoDeteccao::tzSistema;
    QString TimeZoneStr;
    void Assign(const TTimeZoneConf& origem) { *this = origem; }
};

// ---------------------------------------------------------------------------
// Geral

class TGeralConf {
public:
    explicit TGeralConf(TConfiguracoes* configuracoes);
    virtual ~TGeralConf();
    TGeralConf(const TGeralConf&) = delete;
    TGeralConf& operator=(const TGeralConf&) = delete;

    virtual void Assign(const TGeralConf& origem);
    virtual void GravarIni(TArquivoIni& ini) const;
    virtual void LerIni(const TArquivoIni& ini);

    TSSLLib SSLLib() const { return m_SSLLib; }
    // Escolhe os três back ends juntos (libCustom não muda nada).
    void SetSSLLib(TSSLLib valor);
    TSSLCryptLib SSLCryptLib() const { return m_SSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return m_SSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_SSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TDoxTipoEmissao FormaEmissao() const { return m_FormaEmissao; }
    void SetFormaEmissao(TDoxTipoEmissao valor) { m_FormaEmissao = valor; }
    // Código do leiaute como número (teNormal = 1).
    int FormaEmissaoCodigo() const;

    bool Salvar() const { return m_Salvar; }
    void SetSalvar(bool v) { m_Salvar = v; }
    bool ExibirErroSchema() const { return m_ExibirErroSchema; }
    void SetExibirErroSchema(bool v) { m_ExibirErroSchema = v; }
    // Texto guardado vazio ou sem nenhuma das marcas dá o padrão.
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString& v) { m_FormatoAlerta = v; }
    bool RetirarAcentos() const { return m_RetirarAcentos; }
    void SetRetirarAcentos(bool v) { m_RetirarAcentos = v; }
    bool RetirarEspacos() const { return m_RetirarEspacos; }
    void SetRetirarEspacos(bool v) { m_RetirarEspacos = v; }
    bool IdentarXML() const { return m_IdentarXML; }
    void SetIdentarXML(bool v) { m_IdentarXML = v; }
    bool ValidarDigest() const { return m_ValidarDigest; }
    void SetValidarDigest(bool v) { m_ValidarDigest = v; }

protected:
    TConfiguracoes* fpConfiguracoes;

private:
    void RecalcularSSLLib();

    bool m_IdentarXML = false;
    TSSLLib m_SSLLib = TSSLLib::libNone;
    TSSLCryptLib m_SSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib m_SSLHttpLib = TSSLHttpLib::httpNone;
    TDoxTipoEmissao m_FormaEmissao = TDoxTipoEmissao::teNormal;
    bool m_Salvar = true;
    bool m_ExibirErroSchema = true;
    QString m_FormatoAlerta;
    bool m_RetirarAcentos = true;
    bool m_RetirarEspacos = true;
    TSSLXmlSignLib m_SSLXmlSignLib = TSSLXmlSignLib::xsNone;
    bool m_ValidarDigest = true;
    bool m_SSLLibAutomatico = true;
};

// ---------------------------------------------------------------------------
// Web services

class TWebServicesConf {
public:
    explicit TWebServicesConf(TConfiguracoes* configuracoes);
    virtual ~TWebServicesConf();
    TWebServicesConf(const TWebServicesConf&) = delete;
    TWebServicesConf& operator=(const TWebServicesConf&) = delete;

    // Texto do arquivo de serviços (IniServicos), ou vazio.
    virtual QString LerParamsIniServicos();
    // Texto da tabela embutida com o nome ResourceName, ou vazio.
    virtual QString LerParamsInterno();
    virtual void Assign(const TWebServicesConf& origem);
    virtual void GravarIni(TArquivoIni& ini) const;
    // verificarAmbiente: "Ambiente" fora de 0..1 levanta
    // EDoxConversaoEnumeradoException (sem a verificação, é ignorado).
    virtual void LerIni(const TArquivoIni& ini, bool verificarAmbiente);
    // Enche Params com o arquivo de serviços ou, sem ele, com a tabela embutida.
    virtual void LoadParams();

    QString ResourceName() const { return m_ResourceName; }
    void SetResourceName(const QString& v) { m_ResourceName = v; }

    TSSLType SSLType() const { return m_SSLType; }
    void SetSSLType(TSSLType valor);
    int TimeOut() const { return m_TimeOut; }
    void SetTimeOut(int valor);
    bool TimeOutPorThread() const { return m_TimeOutPorThread; }
    void SetTimeOutPorThread(bool valor);
    TTimeZoneConf& TimeZoneConf() { return m_TimeZoneConf; }
    const TTimeZoneConf& TimeZoneConf() const { return m_TimeZoneConf; }
    bool Visualizar() const { return m_Visualizar; }
    void SetVisualizar(bool v) { m_Visualizar = v; }
    QString UF() const { return m_UF; }
    // Só uma das 27 siglas (maiúsculas exatas); outro texto não muda nada.
    void SetUF(const QString& valor);
    int UFCodigo() const { return m_UFCodigo; }
    TDoxTipoAmbiente Ambiente() const { return m_Ambiente; }
    void SetAmbiente(TDoxTipoAmbiente v) { m_Ambiente = v; }
    int AmbienteCodigo() const;
    QString ProxyHost() const { return m_ProxyHost; }
    void SetProxyHost(const QString& valor);
    QString ProxyPort() const { return m_ProxyPort; }
    void SetProxyPort(const QString& valor);
    QString ProxyUser() const { return m_ProxyUser; }
    void SetProxyUser(const QString& valor);
    QString ProxyPass() const { return m_ProxyPass; }
    void SetProxyPass(const QString& valor);
    uint32_t AguardarConsultaRet() const { return m_AguardarConsultaRet; }
    void SetAguardarConsultaRet(uint32_t v) { m_AguardarConsultaRet = v; }
    int Tentativas() const { return m_Tentativas; }
    // 0 ou menos vira 5.
    void SetTentativas(int valor);
    uint32_t IntervaloTentativas() const { return m_IntervaloTentativas; }
    // Até 1000 vira 1000.
    void SetIntervaloTentativas(uint32_t valor);
    bool AjustaAguardaConsultaRet() const { return m_AjustaAguardaConsultaRet; }
    void SetAjustaAguardaConsultaRet(bool v) { m_AjustaAguardaConsultaRet = v; }
    bool Salvar() const { return m_Salvar; }
    void SetSalvar(bool v) { m_Salvar = v; }
    // Texto da tabela de serviços, uma linha por item.
    const QStringList& Params() const { return m_Params; }
    void SetParams(const QStringList& linhas) { m_Params = linhas; }
    QString QuebradeLinha() const { return m_QuebradeLinha; }
    void SetQuebradeLinha(const QString& v) { m_QuebradeLinha = v; }
    // AC extras em que o transporte HTTPS também confia (arquivo PEM/DER ou
    // pasta), além das da ICP-Brasil e das do sistema.
    QString ArquivoCA() const { return m_ArquivoCA; }
    void SetArquivoCA(const QString& valor);

protected:
    TConfiguracoes* fpConfiguracoes;

private:
    QString m_ResourceName = QStringLiteral("DoxServicos");
    TSSLType m_SSLType = TSSLType::LT_TLSv1_2;
    int m_TimeOut = 5000;
    bool m_TimeOutPorThread = false;
    TTimeZoneConf m_TimeZoneConf;
    bool m_Visualizar = false;
    QString m_UF = QStringLiteral("SP");
    int m_UFCodigo = 35;
    TDoxTipoAmbiente m_Ambiente = TDoxTipoAmbiente::taHomologacao;
    QString m_ProxyHost;
    QString m_ProxyPort;
    QString m_ProxyUser;
    QString m_ProxyPass;
    uint32_t m_AguardarConsultaRet = 0;
    int m_Tentativas = 5;
    uint32_t m_IntervaloTentativas = 1000;
    bool m_AjustaAguardaConsultaRet = false;
    bool m_Salvar = false;
    QStringList m_Params;
    QString m_QuebradeLinha = QStringLiteral("|");
    QString m_ArquivoCA;
};

// ---------------------------------------------------------------------------
// Certificado

class TCertificadosConf {
public:
    explicit TCertificadosConf(TConfiguracoes* configuracoes);
    virtual ~TCertificadosConf();
    TCertificadosConf(const TCertificadosConf&) = delete;
    TCertificadosConf& operator=(const TCertificadosConf&) = delete;

    virtual void Assign(const TCertificadosConf& origem);
    virtual void GravarIni(TArquivoIni& ini) const;
    virtual void LerIni(const TArquivoIni& ini);

    QByteArray DadosPFX() const { return m_DadosPFX; }
    void SetDadosPFX(const QByteArray& valor);
    // A senha fica cifrada em memória; a leitura a decifra.
    QString Senha() const;
    void SetSenha(const QString& valor);
    QString NumeroSerie() const { return m_NumeroSerie; }
    // Sem brancos, em maiúsculas.
    void SetNumeroSerie(const QString& valor);
    QString ArquivoPFX() const { return m_ArquivoPFX; }
    void SetArquivoPFX(const QString& valor);
    QString URLPFX() const { return m_URLPFX; }
    void SetURLPFX(const QString& valor);
    bool VerificarValidade() const { return m_VerificarValidade; }
    void SetVerificarValidade(bool v) { m_VerificarValidade = v; }

protected:
    TConfiguracoes* fpConfiguracoes;

private:
    QByteArray m_DadosPFX;
    QByteArray m_SenhaCrypt;
    QByteArray m_ChaveCrypt;
    QString m_NumeroSerie;
    QString m_ArquivoPFX;
    QString m_URLPFX;
    bool m_VerificarValidade = true;
};

// ---------------------------------------------------------------------------
// Arquivos e pastas

enum class TTagOrdenacaoPath : uint8_t { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// Nome de exibição de um item da ordenação ("(nenhum)", "CNPJ", "Modelo",
// "Data", "Literal", "IE").
QString TagOrdenacaoPathToNome(TTagOrdenacaoPath valor);

class TOrdenacaoPath {
public:
    int Count() const { return int(m_itens.size()); }
    bool Vazia() const { return m_itens.empty(); }
    TTagOrdenacaoPath Items(int indice) const { return m_itens.at(size_t(indice)); }
    void Add(TTagOrdenacaoPath item) { m_itens.push_back(item); }
    void Clear() { m_itens.clear(); }
    const std::vector<TTagOrdenacaoPath>& Lista() const { return m_itens; }

private:
    std::vector<TTagOrdenacaoPath> m_itens;
};

class TDownloadConf {
public:
    QString PathDownload;
    bool SepararPorNome = false;
    void Assign(const TDownloadConf& origem) { *this = origem; }
};

class TArquivosConf {
public:
    explicit TArquivosConf(TConfiguracoes* configuracoes);
    virtual ~TArquivosConf();
    TArquivosConf(const TArquivosConf&) = delete;
    TArquivosConf& operator=(const TArquivosConf&) = delete;

    virtual void Assign(const TArquivosConf& origem);
    virtual void GravarIni(TArquivoIni& ini) const;
    virtual void LerIni(const TArquivoIni& ini);
    // Pasta de um documento (criada com as pastas que faltam), sem barra no
    // fim. Pasta base vazia = PathSalvar; data nula = hoje; modelo vazio = o
    // do componente.
    virtual QString GetPath(const QString& pastaBase, const QString& literal, const QString& CNPJ,
        const QString& IE, const QDate& data, const QString& modeloDescr = QString());
    // Pasta dos documentos baixados (literal "Down").
    QString GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, const QDate& data);
    // Pasta dos eventos baixados (literal "Evento"; com AdicionarLiteral, mais
    // uma pasta com o nome do tipo de evento).
    QString GetPathDownloadEvento(TDoxTipoEvento tipoEvento, const QString& xNome, const QString& CNPJ,
        const QString& IE, const QDate& data);

    // Padrão: pasta do programa + "Docs", com barra no fim.
    QString PathSalvar() const;
    void SetPathSalvar(const QString& v) { m_PathSalvar = v; }
    // Padrão: pasta do programa + "Schemas", com barra no fim.
    QString PathSchemas() const;
    void SetPathSchemas(const QString& v) { m_PathSchemas = v; }
    // Padrão: pasta do programa + nome do recurso de serviços + ".ini".
    QString IniServicos() const;
    void SetIniServicos(const QString& v) { m_IniServicos = v; }
    bool Salvar() const { return m_Salvar; }
    void SetSalvar(bool v) { m_Salvar = v; }
    bool AdicionarLiteral() const { return m_AdicionarLiteral; }
    void SetAdicionarLiteral(bool v) { m_AdicionarLiteral = v; }
    bool SepararPorCNPJ() const { return m_SepararPorCNPJ; }
    void SetSepararPorCNPJ(bool v) { m_SepararPorCNPJ = v; }
    bool SepararPorIE() const { return m_SepararPorIE; }
    void SetSepararPorIE(bool v) { m_SepararPorIE = v; }
    bool SepararPorModelo() const { return m_SepararPorModelo; }
    void SetSepararPorModelo(bool v) { m_SepararPorModelo = v; }
    TOrdenacaoPath& OrdenacaoPath() { return m_OrdenacaoPath; }
    const TOrdenacaoPath& OrdenacaoPath() const { return m_OrdenacaoPath; }
    bool SepararPorAno() const { return m_SepararPorAno; }
    void SetSepararPorAno(bool v) { m_SepararPorAno = v; }
    bool SepararPorMes() const { return m_SepararPorMes; }
    // Falso também desliga SepararPorDia.
    void SetSepararPorMes(bool v);
    bool SepararPorDia() const { return m_SepararPorDia; }
    // Verdadeiro também liga SepararPorMes.
    void SetSepararPorDia(bool v);
    TDownloadConf& DownloadDFe() { return m_DownloadDFe; }
    const TDownloadConf& DownloadDFe() const { return m_DownloadDFe; }

protected:
    TConfiguracoes* fpConfiguracoes;

private:
    QString m_PathSalvar;
    QString m_PathSchemas;
    QString m_IniServicos;
    bool m_Salvar = true;
    bool m_AdicionarLiteral = false;
    bool m_SepararPorCNPJ = false;
    bool m_SepararPorIE = false;
    bool m_SepararPorModelo = false;
    TOrdenacaoPath m_OrdenacaoPath;
    bool m_SepararPorAno = false;
    bool m_SepararPorMes = false;
    bool m_SepararPorDia = false;
    TDownloadConf m_DownloadDFe;
};

// ---------------------------------------------------------------------------
// Responsável técnico

class TRespTecConf {
public:
    explicit TRespTecConf(TConfiguracoes* configuracoes);
    virtual ~TRespTecConf();
    TRespTecConf(const TRespTecConf&) = delete;
    TRespTecConf& operator=(const TRespTecConf&) = delete;

    virtual void Assign(const TRespTecConf& origem);
    virtual void GravarIni(TArquivoIni& ini) const;
    virtual void LerIni(const TArquivoIni& ini);

    int IdCSRT() const { return m_IdCSRT; }
    void SetIdCSRT(int v) { m_IdCSRT = v; }
    QString CSRT() const { return m_CSRT; }
    void SetCSRT(const QString& v) { m_CSRT = v; }

protected:
    TConfiguracoes* fpConfiguracoes;

private:
    int m_IdCSRT = 0;
    QString m_CSRT;
};

// ---------------------------------------------------------------------------
// A árvore

class TConfiguracoes {
public:
    // O dono é o componente fiscal (ou nenhum).
    explicit TConfiguracoes(TDoxDFe* owner = nullptr);
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    TDoxDFe* Owner() const { return m_Owner; }
    // Objeto de segurança do dono, quando já existe (nullptr sem dono).
    TDFeSSL* SSLDoDono() const;

    TGeralConf& Geral() { return *m_Geral; }
    const TGeralConf& Geral() const { return *m_Geral; }
    TWebServicesConf& WebServices() { return *m_WebServices; }
    const TWebServicesConf& WebServices() const { return *m_WebServices; }
    TCertificadosConf& Certificados() { return *m_Certificados; }
    const TCertificadosConf& Certificados() const { return *m_Certificados; }
    TArquivosConf& Arquivos() { return *m_Arquivos; }
    const TArquivosConf& Arquivos() const { return *m_Arquivos; }
    TRespTecConf& RespTec() { return *m_RespTec; }
    const TRespTecConf& RespTec() const { return *m_RespTec; }

    QString SessaoIni() const { return m_SessaoIni; }
    void SetSessaoIni(const QString& v) { m_SessaoIni = v; }
    QString ChaveCryptINI() const { return m_ChaveCryptINI; }
    void SetChaveCryptINI(const QString& v) { m_ChaveCryptINI = v; }

    // Copia as cinco partes (SessaoIni e ChaveCryptINI ficam).
    virtual void Assign(const TConfiguracoes& origem);
    virtual void GravarIni(TArquivoIni& ini) const;
    virtual void LerIni(const TArquivoIni& ini, bool verificarAmbiente = false);

protected:
    // Para árvores derivadas: não cria as partes; o construtor derivado chama
    // CriarPartes() quando as suas fábricas já respondem.
    struct TAdiarPartes {};
    TConfiguracoes(TDoxDFe* owner, TAdiarPartes);
    void CriarPartes();

    virtual std::unique_ptr<TGeralConf> CreateGeralConf();
    virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
    virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
    virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();
    virtual std::unique_ptr<TRespTecConf> CreateRespTecConf();

private:
    TDoxDFe* m_Owner = nullptr;
    std::unique_ptr<TGeralConf> m_Geral;
    std::unique_ptr<TWebServicesConf> m_WebServices;
    std::unique_ptr<TCertificadosConf> m_Certificados;
    std::unique_ptr<TArquivosConf> m_Arquivos;
    QString m_SessaoIni;
    QString m_ChaveCryptINI;
    std::unique_ptr<TRespTecConf> m_RespTec;
};

// Cria a pasta com as que faltam; falha levanta EDoxDFeException.
void CriarPasta(const QString& pasta);
