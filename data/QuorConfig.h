#pragma once
// Objeto de configuração (global Config): configurações desta máquina
// (".\Config.ini", seção [DADOS]) e configurações da empresa (tabela CONFIG).
//
// Todo getter responde da memória; todo setter muda a memória e grava o seu
// lugar na hora (a chave do Config.ini é gravada na mesma chamada).
// Ninguém mais lê ou grava o Config.ini: só por aqui.
#include "data/QuorConfigBanco.h"
#include "data/QuorConfigManutencao.h"
#include "data/QuorConfigSessao.h"
#include "data/QuorConfigEmpresa.h"
#include "data/QuorConfigCaixa.h"
#include "data/QuorConfigEstoque.h"
#include "data/QuorConfigFinanceiro.h"
#include "data/QuorConfigRestaurante.h"
#include "data/QuorConfigImpressao.h"
#include "data/QuorConfigCertificado.h"
#include "data/QuorConfigFiscal.h"
#include "data/QuorConfigNumeracao.h"
#include "data/QuorConfigContabilidade.h"
#include "data/QuorConfigPreferencias.h"
#include "data/QuorConfigSeguranca.h"
#include "data/QuorTypes.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Codificação em grupos de três dígitos hexadecimais (maiúsculos), um por
// byte UTF-8 do texto sem os caracteres abaixo de 33 das pontas. Textos com
// mais de 32 bytes voltam ao começo das tabelas. Implementadas com o objeto de
// ferramentas (QuorArquivos.cpp).
QString CodificaComChave(const QString& texto, const TChaveCodificacao& chave);
// Inversa; um grupo que não é hexadecimal, ou que não dá um byte, levanta EQuor.
QString DecodificaComChave(const QString& texto, const TChaveCodificacao& chave);

// Pasta dos schemas que o programa leva consigo: o pacote da NF-e/NFC-e,
// copiado ao lado do programa pela instalação. É o valor padrão de
// "NF Local Schemas".
inline const QString PastaSchemasNFePadrao = QStringLiteral(".\\Schemas\\NFe\\PL_010b_V1.30");

// Pasta de schemas configurada, absoluta e terminada em "/": o texto sem
// brancos, "Schemas" quando vazio, sem o ".\" do começo, sob a pasta do
// programa quando não é absoluto.
QString PastaDeSchemas(const QString& configurada);
// A pasta em que o motor da NF-e procura os seus ".xsd" (todos numa pasta
// só): a configurada; sem ".xsd" nela, a subpasta do pacote que o programa
// leva ("NFe/PL_010b_V1.30") ou a subpasta "NFe", a primeira que tiver.
QString PastaDeSchemasNFe(const QString& configurada);

// Situações tributárias de IBS/CBS com redução (200 e 515).
bool CSTComReducao(uint16_t cst);

// O objeto de configuração inteiro: a soma dos papéis, cada um no seu
// cabeçalho (app/QuorConfig<Papel>.h). Quem lê só uma parte das
// configurações recebe o papel que usa (data/QuorConfigPapel.h).
// As chaves da tabela CONFIG valem para todas as máquinas. Antes de
// CarregaConfig ficam com os valores iniciais; cada setter normaliza, guarda
// na memória e grava a chave na hora (uma conexão e um commit por chamada).
class IConfig : public IConfigBanco,
                public IConfigManutencao,
                public IConfigSessao,
                public IConfigEmpresa,
                public IConfigCaixa,
                public IConfigEstoque,
                public IConfigFinanceiro,
                public IConfigRestaurante,
                public IConfigImpressao,
                public IConfigCertificado,
                public IConfigFiscal,
                public IConfigNumeracao,
                public IConfigContabilidade,
                public IConfigPreferencias,
                public IConfigSeguranca {
public:
    ~IConfig() override = default;

    // Lê todas as chaves da tabela CONFIG para a memória (uma conexão só).
    // Erros do banco sobem ao chamador; textos inválidos dão os padrões.
    virtual void CarregaConfig() = 0;
    // Gravam uma chave da tabela CONFIG na hora (conexão própria, commit).
    virtual void GravaTexto(const QString& chave, const QString& valor) = 0;
    virtual void GravaInteiro(const QString& chave, int valor) = 0;
    // Dinheiro na forma brasileira, sem milhar ("1234,5").
    virtual void GravaValor(const QString& chave, Currency valor) = 0;
    // "TRUE" ou "FALSE".
    virtual void GravaBooleano(const QString& chave, bool valor) = 0;
    // "dd/mm/aaaa hh:nn:ss".
    virtual void GravaDataHora(const QString& chave, const QDateTime& valor) = 0;
};

// Formas de texto dos valores da tabela CONFIG (fixas, não dependem do
// idioma do sistema: todas as máquinas leem a mesma tabela).
namespace ConfigTexto {
// Dinheiro com vírgula decimal, sem milhar e sem zeros à direita ("30", "2,5").
QString DeValor(Currency valor);
// Inverso; texto que não é número dá nullopt.
std::optional<Currency> ParaValor(const QString& texto);
QString DeDataHora(const QDateTime& valor);
QDateTime ParaDataHora(const QString& texto);
} // namespace ConfigTexto

class TConfig final : public IConfig {
public:
    // Lê ".\Config.ini" e grava antes, com o padrão, as chaves da partida que
    // faltam. Um arquivo que não pode ser lido ou gravado levanta EQuor.
    TConfig();
    ~TConfig() override;

    QString GetSenhaBanco() override { return m_senhaBanco; }
    QString SenhaBanco() override;
    QString GetIPServidorBanco() override { return m_ipServidorBanco; }
    int GetPortaBanco() override { return m_portaBanco; }
    QString GetLocalBanco() override { return m_localBanco; }
    QString GetUsuarioBanco() override { return m_usuarioBanco; }
    TTipoConexao GetTipoConexao() override { return m_tipoConexao; }

    QString GetLocalBackup() override { return m_localBackup; }
    void SetLocalBackup(const QString& valor) override;
    bool GetBackupOnline() override { return m_backupOnline; }
    void SetBackupOnline(bool valor) override;
    bool GetAtualizarReports() override { return m_atualizarReports; }
    void SetAtualizarReports(bool valor) override;
    int GetTerminal() override { return m_terminal; }
    void SetTerminal(int valor) override;
    int GetUltimoVendedor() override { return m_ultimoVendedor; }
    void SetUltimoVendedor(int valor) override;
    QDateTime GetUltimaVerificacaoTabelas() override { return m_ultimaVerificacaoTabelas; }
    void SetUltimaVerificacaoTabelas(const QDateTime& valor) override;
    QString GetHashSistema() override { return m_hashSistema; }
    void SetHashSistema(const QString& valor) override;

    QString GetTermicaImpressora() override { return m_termicaImpressora; }
    void SetTermicaImpressora(const QString& valor) override;
    int GetTermicaColunas() override { return m_termicaColunas; }
    void SetTermicaColunas(int valor) override;
    bool GetTermicaCortaPapel() override { return m_termicaCortaPapel; }
    void SetTermicaCortaPapel(bool valor) override;
    bool GetTermicaCondensada() override { return m_termicaCondensada; }
    void SetTermicaCondensada(bool valor) override;
    int GetTermicaLinhasInicio() override { return m_termicaLinhasInicio; }
    void SetTermicaLinhasInicio(int valor) override;
    int GetTermicaLinhasFim() override { return m_termicaLinhasFim; }
    void SetTermicaLinhasFim(int valor) override;
    bool GetTermicaAbrirGaveta() override { return m_termicaAbrirGaveta; }
    void SetTermicaAbrirGaveta(bool valor) override;
    bool GetTermicaSemAcento() override { return m_termicaSemAcento; }
    void SetTermicaSemAcento(bool valor) override;
    int GetDANFCeSaida() override { return m_danfceSaida; }
    void SetDANFCeSaida(int valor) override;

    int GetEtiquetaModelo() override { return m_etiquetaModelo; }
    void SetEtiquetaModelo(int valor) override;
    QString GetEtiquetaImpressora() override { return m_etiquetaImpressora; }
    void SetEtiquetaImpressora(const QString& valor) override;
    QString GetEtiquetaPapel() override { return m_etiquetaPapel; }
    void SetEtiquetaPapel(const QString& valor) override;
    int GetEtiquetaAjusteX() override { return m_etiquetaAjusteX; }
    void SetEtiquetaAjusteX(int valor) override;
    int GetEtiquetaAjusteY() override { return m_etiquetaAjusteY; }
    void SetEtiquetaAjusteY(int valor) override;
    bool GetEtiquetaAbaTopo() override { return m_etiquetaAbaTopo; }
    void SetEtiquetaAbaTopo(bool valor) override;

    TFiltroProduto GetFiltroProduto() override { return m_filtroProduto; }
    void SetFiltroProduto(const TFiltroProduto& valor) override;
    bool FiltroProdutoMudou(const TFiltroProduto& valor) override { return !(valor == m_filtroProduto); }

    int GetCaixaEmitirDocumento() override { return m_caixaEmitirDocumento; }
    void SetCaixaEmitirDocumento(int valor) override;
    QString GetUltimaPasta() override { return m_ultimaPasta; }
    void SetUltimaPasta(const QString& valor) override;
    QString GetUltimaPastaExportacao() override { return m_ultimaPastaExportacao; }
    void SetUltimaPastaExportacao(const QString& valor) override;

    QString GetNFCertificadoA1() override { return m_nfCertificadoA1; }
    void SetNFCertificadoA1(const QString& valor) override;
    QString GetNFArquivoCA() override { return m_nfArquivoCA; }
    void SetNFArquivoCA(const QString& valor) override;
    QString GetNFLocalSchemas() override { return m_nfLocalSchemas; }
    void SetNFLocalSchemas(const QString& valor) override;
    QString GetNFLogoNFe() override { return m_nfLogoNFe; }
    void SetNFLogoNFe(const QString& valor) override;
    QString GetNFLocalArquivos() override { return m_nfLocalArquivos; }
    void SetNFLocalArquivos(const QString& valor) override;
    QString GetNFLocalExportXML() override { return m_nfLocalExportXML; }
    void SetNFLocalExportXML(const QString& valor) override;
    QString GetNFLocalExportModelos() override { return m_nfLocalExportModelos; }
    void SetNFLocalExportModelos(const QString& valor) override;
    QString GetNFSerialWindows() override { return m_nfSerialWindows; }
    void SetNFSerialWindows(const QString& valor) override;
    QString GetNFModuloPKCS11() override { return m_nfModuloPKCS11; }
    QDateTime GetNFCertificadoVencimento() override { return m_nfCertificadoVencimento; }
    void SetNFCertificadoVencimento(const QDateTime& valor) override;

    TChaveCodificacao GetChaveCodificacao() override { return m_chaveCodificacao; }
    QString GetSenhaSuporte() override { return m_senhaSuporte; }
    void SetSenhaSuporte(const QString& valor) override;

    QString TipoConexaoParaTexto(TTipoConexao tipo) override;
    int TipoConexaoParaInteiro(TTipoConexao tipo) override;
    TTipoConexao InteiroParaTipoConexao(int valor) override;
    bool ConexaoEmRede(TTipoConexao tipo) override;
    bool ConexaoEmRede() override;
    void SalvaConexao(TTipoConexao tipo, const QString& servidor, const QString& localBanco,
                      const QString& usuario, int porta) override;

    QString GetUsuarioNome() override { return m_usuarioNome; }
    void SetUsuarioNome(const QString& valor) override { m_usuarioNome = valor; }
    int GetUsuarioID() override { return m_usuarioID; }
    void SetUsuarioID(int valor) override { m_usuarioID = valor; }

    // --- Configurações da empresa (tabela CONFIG) ---
    QString GetCNPJ() override { return m_eCNPJ; }
    void SetCNPJ(const QString& valor) override;
    QString GetCPF() override { return m_eCPF; }
    void SetCPF(const QString& valor) override;
    QString GetRazao() override { return m_eRazao; }
    void SetRazao(const QString& valor) override;
    QString GetFantasia() override { return m_eFantasia; }
    void SetFantasia(const QString& valor) override;
    QString GetLogradouro() override { return m_eLogradouro; }
    void SetLogradouro(const QString& valor) override;
    QString GetNumero() override { return m_eNumero; }
    void SetNumero(const QString& valor) override;
    QString GetTelefone() override { return m_eTelefone; }
    void SetTelefone(const QString& valor) override;
    QString GetBairro() override { return m_eBairro; }
    void SetBairro(const QString& valor) override;
    int GetCEP() override { return m_eCEP; }
    void SetCEP(int valor) override;
    QString GetUF() override { return m_eUF; }
    void SetUF(const QString& valor) override;
    QString GetMunicipios() override { return m_eMunicipios; }
    void SetMunicipios(const QString& valor) override;
    QString GetEmail() override { return m_eEmail; }
    void SetEmail(const QString& valor) override;
    QString GetComplemento() override { return m_eComplemento; }
    void SetComplemento(const QString& valor) override;
    QString GetIE() override { return m_eIE; }
    void SetIE(const QString& valor) override;
    int GetIndIEDest() override { return m_eIndIEDest; }
    void SetIndIEDest(int valor) override;
    int GetRegime() override { return m_eRegime; }
    void SetRegime(int valor) override;
    int GetCodMunic() override { return m_eCodMunic; }
    void SetCodMunic(int valor) override;
    Currency GetMultaPadrao() override { return m_eMultaPadrao; }
    void SetMultaPadrao(Currency valor) override;
    Currency GetJurosPadrao() override { return m_eJurosPadrao; }
    void SetJurosPadrao(Currency valor) override;
    bool GetCobrarAcrescimoPadrao() override { return m_eCobrarAcrescimoPadrao; }
    void SetCobrarAcrescimoPadrao(bool valor) override;
    bool GetBloqueiaAtraso() override { return m_eBloqueiaAtraso; }
    void SetBloqueiaAtraso(bool valor) override;
    Currency GetMargemPadrao() override { return m_eMargemPadrao; }
    void SetMargemPadrao(Currency valor) override;
    bool GetEtiquetaAuto() override { return m_eEtiquetaAuto; }
    void SetEtiquetaAuto(bool valor) override;
    QString GetPizzaCProd() override { return m_ePizzaCProd; }
    void SetPizzaCProd(const QString& valor) override;
    int GetBalancaConteudo() override { return m_eBalancaConteudo; }
    void SetBalancaConteudo(int valor) override;
    QString GetBalancaPrefixo() override { return m_eBalancaPrefixo; }
    void SetBalancaPrefixo(const QString& valor) override;
    int GetBalancaDigitos() override { return m_eBalancaDigitos; }
    void SetBalancaDigitos(int valor) override;
    int GetBalancaValor() override { return m_eBalancaValor; }
    void SetBalancaValor(int valor) override;
    QString GetCupomMsgInicio() override { return m_eCupomMsgInicio; }
    void SetCupomMsgInicio(const QString& valor) override;
    QString GetCupomMsgFim() override { return m_eCupomMsgFim; }
    void SetCupomMsgFim(const QString& valor) override;
    bool GetCupomImprimeEndereco() override { return m_eCupomImprimeEndereco; }
    void SetCupomImprimeEndereco(bool valor) override;
    bool GetCupomDeclaracaoDivida() override { return m_eCupomDeclaracaoDivida; }
    void SetCupomDeclaracaoDivida(bool valor) override;
    bool GetCupomImprimeRecebimento() override { return m_eCupomImprimeRecebimento; }
    void SetCupomImprimeRecebimento(bool valor) override;
    bool GetCupomImprimeDespesa() override { return m_eCupomImprimeDespesa; }
    void SetCupomImprimeDespesa(bool valor) override;
    bool GetCupomComFiscal() override { return m_eCupomComFiscal; }
    void SetCupomComFiscal(bool valor) override;
    int GetNFTipoCert() override { return m_eNFTipoCert; }
    void SetNFTipoCert(int valor) override;
    QString GetNFSenhaCert() override { return m_eNFSenhaCert; }
    void SetNFSenhaCert(const QString& valor) override;
    bool GetNFSenhaCertIlegivel() override { return m_eNFSenhaCertIlegivel; }
    // Decifra um NF_SENHA_CERT gravado (em claro quando é um valor antigo).
    std::optional<QString> DecifraSenhaCert(const QString& gravado);
    // Decifra o segredo gravado no campo do CONFIG (em claro quando é um
    // valor antigo); nullopt quando não decifra com a chave desta máquina.
    std::optional<QString> DecifraSegredo(const QString& gravado, const QString& campo) override;
    QString CifraSegredo(const QString& claro, const QString& campo) override;
    int GetNFDevolucaoRef() override { return m_eNFDevolucaoRef; }
    void SetNFDevolucaoRef(int valor) override;
    bool GetNFItemRepeteNCM() override { return m_eNFItemRepeteNCM; }
    void SetNFItemRepeteNCM(bool valor) override;
    QString GetNFIdCSC() override { return m_eNFIdCSC; }
    void SetNFIdCSC(const QString& valor) override;
    QString GetNFCSC() override { return m_eNFCSC; }
    void SetNFCSC(const QString& valor) override;
    bool GetNFCSCIlegivel() override { return m_eNFCSCIlegivel; }
    bool GetNFAmbienteProducao() override { return m_eNFAmbienteProducao; }
    void SetNFAmbienteProducao(bool valor) override;
    bool GetNFContingencia() override { return m_eNFContingencia; }
    int GetNFCePrazoBalcao() override { return m_nfcePrazoBalcao; }
    void SetNFCePrazoBalcao(int valor) override;
    void SetNFContingencia(bool valor) override;
    int GetNFServidorOffline() override { return m_eNFServidorOffline; }
    void SetNFServidorOffline(int valor) override;
    bool GetNFAtiva55() override { return m_eNFAtiva55; }
    void SetNFAtiva55(bool valor) override;
    bool GetNFAtiva65() override { return m_eNFAtiva65; }
    void SetNFAtiva65(bool valor) override;
    bool GetNFAtiva57() override { return m_eNFAtiva57; }
    void SetNFAtiva57(bool valor) override;
    bool GetNFAtiva58() override { return m_eNFAtiva58; }
    void SetNFAtiva58(bool valor) override;
    bool GetNFAtiva67() override { return m_eNFAtiva67; }
    void SetNFAtiva67(bool valor) override;
    int GetNFSerie55() override { return m_eNFSerie55; }
    void SetNFSerie55(int valor) override;
    int GetNFNumero55() override { return m_eNFNumero55; }
    void SetNFNumero55(int valor) override;
    int GetNFSerie65() override { return m_eNFSerie65; }
    void SetNFSerie65(int valor) override;
    int GetNFNumero65() override { return m_eNFNumero65; }
    void SetNFNumero65(int valor) override;
    int GetNFSerie57() override { return m_eNFSerie57; }
    void SetNFSerie57(int valor) override;
    int GetNFNumero57() override { return m_eNFNumero57; }
    void SetNFNumero57(int valor) override;
    int GetNFSerie58() override { return m_eNFSerie58; }
    void SetNFSerie58(int valor) override;
    int GetNFNumero58() override { return m_eNFNumero58; }
    void SetNFNumero58(int valor) override;
    int GetNFSerie67() override { return m_eNFSerie67; }
    void SetNFSerie67(int valor) override;
    int GetNFNumero67() override { return m_eNFNumero67; }
    void SetNFNumero67(int valor) override;
    void LembraNFNumero(int modelo, int valor) override;
    int RecarregaNFNumero(int modelo) override;
    bool TrocaNFNumero(int modelo, int esperado, int novo, int& atual) override;
    QString GetNFRNTRC() override { return m_eNFRNTRC; }
    void SetNFRNTRC(const QString& valor) override;
    int GetNFCupomLargura() override { return m_eNFCupomLargura; }
    void SetNFCupomLargura(int valor) override;
    int GetNFCupomMargEsq() override { return m_eNFCupomMargEsq; }
    void SetNFCupomMargEsq(int valor) override;
    int GetNFCupomMargCima() override { return m_eNFCupomMargCima; }
    void SetNFCupomMargCima(int valor) override;
    int GetNFCupomMargDir() override { return m_eNFCupomMargDir; }
    void SetNFCupomMargDir(int valor) override;
    int GetNFCupomMargBaixo() override { return m_eNFCupomMargBaixo; }
    void SetNFCupomMargBaixo(int valor) override;
    int GetContabilidadeID() override { return m_eContabilidadeID; }
    void SetContabilidadeID(int valor) override;
    QString GetContabilidadeEmail() override { return m_eContabilidadeEmail; }
    void SetContabilidadeEmail(const QString& valor) override;

    void CarregaConfig() override;
    void GravaTexto(const QString& chave, const QString& valor) override;
    void GravaInteiro(const QString& chave, int valor) override;
    void GravaValor(const QString& chave, Currency valor) override;
    void GravaBooleano(const QString& chave, bool valor) override;
    void GravaDataHora(const QString& chave, const QDateTime& valor) override;

    // Caminho do arquivo de configurações desta máquina.
    static QString CaminhoArquivo();
    // Senha padrão do banco, em claro (a gravada no arquivo vai selada).
    static QString SenhaBancoPadrao();
    // Arquivo da chave que sela a senha do banco desta instalação.
    static QString CaminhoChaveBanco();
    // Data a partir da contagem de dias desde 30/12/1899, e o inverso (truncado).
    static QDateTime DiasParaData(int dias);
    static int DataParaDias(const QDateTime& data);

private:
    void LeArquivo();
    // A senha do banco como vai ao arquivo: selada com a chave desta
    // instalação (criada na primeira vez); sem chave possível, na forma antiga.
    QString SelaSenhaBanco(const QString& claro);
    // Decifra m_senhaBanco para m_senhaBancoClara (ou o erro em m_erroSenhaBanco).
    void DecifraSenhaBanco();
    // Chave da cifra desta máquina; criada (e gravada) na primeira vez.
    QByteArray ChaveCifra();
    int& NumeroDoModelo(int modelo);
    // Grava as chaves (na ordem) no arquivo: abre, grava, fecha.
    void Grava(const QList<QPair<QString, QString>>& chaves);
    void GravaIniTexto(const QString& chave, const QString& valor);
    void GravaIniInteiro(const QString& chave, int valor);
    void GravaIniBooleano(const QString& chave, bool valor);

    QString m_senhaBanco;
    QString m_senhaBancoClara;
    QString m_erroSenhaBanco;
    QString m_ipServidorBanco;
    int m_portaBanco = 0;
    QString m_localBanco;
    QString m_usuarioBanco;
    TTipoConexao m_tipoConexao = TTipoConexao::tcEmbarcado;
    QString m_localBackup;
    bool m_backupOnline = false;
    bool m_atualizarReports = false;
    int m_terminal = 0;
    int m_ultimoVendedor = 0;
    QDateTime m_ultimaVerificacaoTabelas;
    QString m_hashSistema;
    QString m_termicaImpressora;
    int m_termicaColunas = 0;
    bool m_termicaCortaPapel = false;
    bool m_termicaCondensada = false;
    int m_termicaLinhasInicio = 0;
    int m_termicaLinhasFim = 0;
    bool m_termicaAbrirGaveta = false;
    bool m_termicaSemAcento = false;
    int m_danfceSaida = 0;
    int m_etiquetaModelo = 0;
    QString m_etiquetaImpressora;
    QString m_etiquetaPapel;
    int m_etiquetaAjusteX = 0;
    int m_etiquetaAjusteY = 0;
    bool m_etiquetaAbaTopo = false;
    TFiltroProduto m_filtroProduto{0, 0, 0, 0};
    int m_caixaEmitirDocumento = 0;
    QString m_ultimaPasta;
    QString m_ultimaPastaExportacao;
    QString m_nfCertificadoA1;
    QString m_nfArquivoCA;
    QString m_nfLocalSchemas;
    QString m_nfLogoNFe;
    QString m_nfLocalArquivos;
    QString m_nfLocalExportXML;
    QString m_nfLocalExportModelos;
    QString m_nfSerialWindows;
    QString m_nfModuloPKCS11;
    QDateTime m_nfCertificadoVencimento;
    TChaveCodificacao m_chaveCodificacao = TChaveCodificacao::Padrao();
    QString m_senhaSuporte;
    QString m_chaveCifra;

    QString m_usuarioNome;
    int m_usuarioID = 0;

    // Empresa (tabela CONFIG), com os valores de antes da carga.
    QString m_eCNPJ;
    QString m_eCPF;
    QString m_eRazao;
    QString m_eFantasia;
    QString m_eLogradouro;
    QString m_eNumero;
    QString m_eTelefone;
    QString m_eBairro;
    int m_eCEP = 0;
    QString m_eUF;
    QString m_eMunicipios;
    QString m_eEmail;
    QString m_eComplemento;
    QString m_eIE;
    int m_eIndIEDest = 0;
    int m_eRegime = 0;
    int m_eCodMunic = 0;
    Currency m_eMultaPadrao;
    Currency m_eJurosPadrao;
    bool m_eCobrarAcrescimoPadrao = false;
    bool m_eBloqueiaAtraso = false;
    Currency m_eMargemPadrao;
    bool m_eEtiquetaAuto = false;
    QString m_ePizzaCProd;
    int m_eBalancaConteudo = 1;
    QString m_eBalancaPrefixo = QStringLiteral("2");
    int m_eBalancaDigitos = 4;
    int m_eBalancaValor = 5;
    QString m_eCupomMsgInicio;
    QString m_eCupomMsgFim;
    bool m_eCupomImprimeEndereco = true;
    bool m_eCupomDeclaracaoDivida = false;
    bool m_eCupomImprimeRecebimento = true;
    bool m_eCupomImprimeDespesa = true;
    bool m_eCupomComFiscal = true;
    int m_eNFTipoCert = 0;
    QString m_eNFSenhaCert;
    bool m_eNFSenhaCertIlegivel = false;
    int m_eNFDevolucaoRef = 0;
    bool m_eNFItemRepeteNCM = false;
    QString m_eNFIdCSC;
    QString m_eNFCSC;
    bool m_eNFCSCIlegivel = false;
    bool m_eNFAmbienteProducao = false;
    bool m_eNFContingencia = false;
    int m_nfcePrazoBalcao = PrazoBalcaoPadrao;
    int m_eNFServidorOffline = 0;
    bool m_eNFAtiva55 = false;
    bool m_eNFAtiva65 = false;
    bool m_eNFAtiva57 = false;
    bool m_eNFAtiva58 = false;
    bool m_eNFAtiva67 = false;
    int m_eNFSerie55 = 0;
    int m_eNFNumero55 = 0;
    int m_eNFSerie65 = 0;
    int m_eNFNumero65 = 0;
    int m_eNFSerie57 = 0;
    int m_eNFNumero57 = 0;
    int m_eNFSerie58 = 0;
    int m_eNFNumero58 = 0;
    int m_eNFSerie67 = 0;
    int m_eNFNumero67 = 0;
    QString m_eNFRNTRC;
    int m_eNFCupomLargura = 0;
    int m_eNFCupomMargEsq = 0;
    int m_eNFCupomMargCima = 0;
    int m_eNFCupomMargDir = 0;
    int m_eNFCupomMargBaixo = 0;
    int m_eContabilidadeID = 0;
    QString m_eContabilidadeEmail;
};
