#pragma once
// Escritor do XML da NF-e (modelo 55) e da NFC-e (modelo 65), leiautes 2.00 a
// 4.00: monta a chave de acesso e o Id, o elemento NFe com infNFe, o bloco
// infNFeSupl da NFC-e, a assinatura e, para um documento autorizado, o
// invólucro nfeProc com protNFe.
//
// Cada grupo do leiaute tem o seu método. Os valores passam por AddNode, que
// confere tamanho e ocorrência e junta os alertas em ListaDeAlertas: dado
// ruim nunca interrompe a geração. O escritor lê o modelo e devolve a ele o
// Id, cNF, cDV, a URI da assinatura e as poucas trocas das regras (SEM GTIN,
// texto de homologação, indIEDest antigo).
//
// Os grupos de impostos do item, os de detalhe do produto e os da reforma
// tributária ficam em arquivos próprios (pcnNFeWImposto, pcnNFeWTributos,
// pcnNFeWProduto e pcnNFeWReforma), chamados pelos métodos virtuais abaixo.
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlWriter.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "platform/ValidaGTIN.h"

#include <functional>
#include <QString>
#include <cmath>
#include <memory>
#include <vector>

class TNFeXmlWriterOptions : public TDoxXmlWriterOptions {
public:
    bool CompletarNumeroEndereco = false;   // "5" -> "005" no nro dos endereços
    bool IncluirIPINaoTributado = true;
    bool NormatizarMunicipios = false;      // completa código/nome do município pela tabela
    TModoAssinatura ModoAssinatura = TModoAssinatura::maSeAssinada;
    QString PathArquivoMunicipios;          // pasta da tabela de municípios
    bool ValidarInscricaoEstadual = false;
    bool ValidarCodigoServico = false;
    bool CamposFatObrigatorios = true;      // elementos de fat obrigatórios na 4.00
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};

using TListaElementos = std::vector<std::unique_ptr<TDoxXmlNode>>;

class TNFeXmlWriter : public TDoxXmlWriter {
public:
    // O modelo não é do escritor: precisa viver mais que ele.
    explicit TNFeXmlWriter(TNFe& nfe);
    ~TNFeXmlWriter() override;

    TNFe& NFe;
    // Protocolo de autorização: o do próprio modelo (NFe.procNFe), salvo se o
    // chamador apontar outro (nulo = nunca escreve protocolo). Com nProt
    // preenchido a raiz passa a ser nfeProc, com protNFe depois de NFe.
    TProcDFe* procNFe = nullptr;

    // Postos por GerarXml a partir de infNFe.Versao.
    bool Versao310OuSuperior = false;
    TTipoCampoXml FormatoPercentual = TTipoCampoXml::tcDecimal4;
    TTipoCampoXml FormatoValorUnitario = TTipoCampoXml::tcDecimal10;
    TTipoCampoXml FormatoDiferimento = TTipoCampoXml::tcDecimal4;  // para pDif (ICMS)
    QString ChaveAcesso;  // a chave de 44 dígitos da última geração
    // Chamado por GerarXml depois de infNFe (a chave já está no modelo) e
    // antes de infNFeSupl: quem monta o QR-Code o põe no modelo aqui, e o
    // documento sai numa escrita só. Vazio: nada é chamado.
    std::function<void()> AntesDeInfNFeSupl;

    // Responsável técnico: o código (CSRT) só entra no hashCSRT, nunca no XML.
    int IdCSRT = 0;
    QString CSRT;
    TpcnModeloDF ModeloDF = TpcnModeloDF::moNFe;

    // Usados pelos grupos da reforma tributária; postos no começo de GerarXml.
    TpcnModeloDF TipoDFe = TpcnModeloDF::moNFe;
    TtpNFDebito tpNFDebito = TtpNFDebito::tdNenhum;

    TNFeXmlWriterOptions& Opcoes() { return static_cast<TNFeXmlWriterOptions&>(TDoxXmlWriter::Opcoes()); }

    // Monta o documento inteiro em Document() (o conteúdo anterior é
    // descartado) e refaz ListaDeAlertas. Sempre devolve true.
    bool GerarXml() override;
    // Só a chave de acesso, como GerarXml a põe no modelo (infNFe.ID, cDV,
    // cNF) e em ChaveAcesso; repetida, dá a mesma chave.
    void DefinirChaveAcesso();

    // Grupos (o elemento, ou nullptr quando o grupo fica de fora).
    std::unique_ptr<TDoxXmlNode> GerarInfNFe();
    std::unique_ptr<TDoxXmlNode> GerarIde();
    TListaElementos GerarNFref();
    std::unique_ptr<TDoxXmlNode> GerarRefNFe(const TNFrefCollectionItem& ref);
    std::unique_ptr<TDoxXmlNode> GerarRefNF(const TNFrefCollectionItem& ref);
    std::unique_ptr<TDoxXmlNode> GerarRefNFP(const TNFrefCollectionItem& ref);
    std::unique_ptr<TDoxXmlNode> GerarRefCTe(const TNFrefCollectionItem& ref);
    std::unique_ptr<TDoxXmlNode> GerarRefECF(const TNFrefCollectionItem& ref);
    std::unique_ptr<TDoxXmlNode> GerarEmit();
    std::unique_ptr<TDoxXmlNode> GerarEnderEmit();
    std::unique_ptr<TDoxXmlNode> GerarAvulsa();
    std::unique_ptr<TDoxXmlNode> GerarDest();
    std::unique_ptr<TDoxXmlNode> GerarEnderDest(QString& ufEscrita);
    std::unique_ptr<TDoxXmlNode> GerarRetirada();
    std::unique_ptr<TDoxXmlNode> GerarEntrega();
    TListaElementos GerarAutXML();
    TListaElementos GerarDet();
    std::unique_ptr<TDoxXmlNode> GerarDetProd(int indice);
    TListaElementos GerarDetProdNVE(int indice);
    std::unique_ptr<TDoxXmlNode> GerarTotal();
    std::unique_ptr<TDoxXmlNode> GerarICMSTot();
    std::unique_ptr<TDoxXmlNode> GerarISSQNtot();
    std::unique_ptr<TDoxXmlNode> GerarRetTrib();
    std::unique_ptr<TDoxXmlNode> GerarTransp();
    std::unique_ptr<TDoxXmlNode> GerarTransporta();
    std::unique_ptr<TDoxXmlNode> GerarRetTransp();
    std::unique_ptr<TDoxXmlNode> GerarVeicTransp();
    TListaElementos GerarReboque();
    TListaElementos GerarVol();
    TListaElementos GerarLacres(const TVolCollectionItem& vol);
    std::unique_ptr<TDoxXmlNode> GerarCobr();
    std::unique_ptr<TDoxXmlNode> GerarFat();
    TListaElementos GerarDup();
    TListaElementos GerarPag();
    std::unique_ptr<TDoxXmlNode> GerarInfIntermed();
    std::unique_ptr<TDoxXmlNode> GerarInfAdic();
    TListaElementos GerarObsCont();
    TListaElementos GerarObsFisco();
    TListaElementos GerarProcRef();
    std::unique_ptr<TDoxXmlNode> GerarExporta();
    std::unique_ptr<TDoxXmlNode> GerarCompra();
    std::unique_ptr<TDoxXmlNode> GerarCana();
    TListaElementos GerarForDia();
    TListaElementos GerarDeduc();
    std::unique_ptr<TDoxXmlNode> GerarInfRespTec();
    std::unique_ptr<TDoxXmlNode> GerarAgropecuario();
    TListaElementos GerarDefensivo();
    std::unique_ptr<TDoxXmlNode> GerarInfNFeSupl();
    std::unique_ptr<TDoxXmlNode> GerarProtNFe();

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override;

    // -----------------------------------------------------------------------
    // Grupos do item, do produto e da reforma: cada método está no lugar do
    // seu grupo (nullptr / lista vazia quando o grupo fica de fora).

    // Item: imposto, impostoDevol (só chamado com pDevol > 0), obsItem e
    // DFeReferenciado.
    virtual std::unique_ptr<TDoxXmlNode> GerarDetImposto(int indice);
    virtual std::unique_ptr<TDoxXmlNode> GerarDetImpostoDevol(int indice);
    virtual std::unique_ptr<TDoxXmlNode> GerarDetObsItem(int indice);
    virtual std::unique_ptr<TDoxXmlNode> GerarDFeReferenciado(int indice);
    // Produto: créditos presumidos (gCred) e os grupos de detalhe.
    virtual TListaElementos GerarDetProdgCred(int indice);
    virtual TListaElementos GerarDetProdDI(int indice);
    virtual TListaElementos GerarDetProddetExport(int indice);
    virtual TListaElementos GerarDetProdRastro(int indice);
    virtual std::unique_ptr<TDoxXmlNode> GerarDetProdVeicProd(int indice);
    virtual TListaElementos GerarDetProdMed(int indice);
    virtual TListaElementos GerarDetProdArma(int indice);
    virtual std::unique_ptr<TDoxXmlNode> GerarDetProdComb(int indice);
    // Reforma tributária: grupos do fim de ide e dos totais.
    virtual std::unique_ptr<TDoxXmlNode> GerargCompraGov(const TgCompraGov& gCompraGov);
    virtual std::unique_ptr<TDoxXmlNode> GerargPagAntecipado(const TgPagAntecipado& gPagAntecipado);
    virtual std::unique_ptr<TDoxXmlNode> GerarISTot(const TISTot& ISTot);
    virtual std::unique_ptr<TDoxXmlNode> GerarIBSCBSTot(const TIBSCBSTot& IBSCBSTot);

    // --- grupo imposto e ICMS (pcnNFeWImposto.cpp)
public:
    // O elemento ICMS do item com o grupo da situação (regime normal pelo CST,
    // Simples Nacional pelo CSOSN, combustíveis monofásicos pelo CST).
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoICMS(int indice);
protected:
    // --- fim: Imposto

    // --- IPI, II, ISSQN, PIS, COFINS, ICMSUFDest, impostoDevol, gCred, obsItem (pcnNFeWTributos.cpp)
    // Grupos de imposto do item além do ICMS, chamados pelo grupo imposto na
    // ordem do leiaute; cada um devolve o elemento, ou nullptr quando o grupo
    // não é escrito.
public:
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoIPI(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoII(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoPIS(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoPISST(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoCOFINS(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoCOFINSST(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoISSQN(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetImpostoICMSUFDest(int indice);
protected:
    // --- fim: Tributos

    // --- detalhes do produto (pcnNFeWProduto.cpp)
    // Subgrupos dos grupos de detalhe: as adições de uma DI e as partes do
    // grupo comb (elemento ou nullptr; listas na ordem do modelo).
    TListaElementos GerarDetProdDIadi(int indice, int indiceDI);
    std::unique_ptr<TDoxXmlNode> GerarDetProdCombCIDE(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetProdCombEncerrante(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetProdCombICMSComb(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetProdCombICMSInter(int indice);
    std::unique_ptr<TDoxXmlNode> GerarDetProdCombICMSCons(int indice);
    TListaElementos GerarDetProdCombOrigComb(int indice);
    // --- fim: Produto

    // --- reforma tributária (pcnNFeWReforma.cpp)
public:
    // Quando os subgrupos gIBS, gCBS e gMono de IBSCBSTot são escritos.
    enum class TGerarGrupoTot : uint8_t {
        ggtAutomatico,  // com algum valor acima de zero
        ggtSempre,
        ggtNunca,
    };

    // Algum item do documento em geração escreveu o grupo IBSCBS (volta a
    // false no começo de cada GerarXml).
    bool IBSCBSGerado = false;
    // pRedutor e tpEnteGov do gCompraGov do documento, guardados ao escrever
    // ide (antes dos itens).
    double pRedutorCompraGov = 0;
    TtpEnteGov tpEnteGovCompraGov = TtpEnteGov::tcgNenhum;
    TGerarGrupoTot GerarTotgIBS = TGerarGrupoTot::ggtAutomatico;
    TGerarGrupoTot GerarTotgCBS = TGerarGrupoTot::ggtAutomatico;
    TGerarGrupoTot GerarTotgMono = TGerarGrupoTot::ggtAutomatico;

    // Grupos IBSCBS e IS do item (últimos filhos de imposto); nullptr quando
    // o grupo fica de fora.
    std::unique_ptr<TDoxXmlNode> GerarIBSCBS(const TIBSCBS& IBSCBS);
    std::unique_ptr<TDoxXmlNode> GerarIS(const TgIS& IS);
    std::unique_ptr<TDoxXmlNode> GerargIBSCBSMono(const TgIBSCBSMono& mono);

protected:
    std::unique_ptr<TDoxXmlNode> GerargIBSCBS(const TgIBSCBS& g);
    // gDif, gDevTrib e gRed de gIBSUF, gIBSMun e gCBS.
    void GerarDifDevTribRed(TDoxXmlNode* pai, const TgDif& dif, const TgDevTrib& dev, const TgRed& red);
    std::unique_ptr<TDoxXmlNode> GerargTransfCred(const TgTransfCred& g);
    std::unique_ptr<TDoxXmlNode> GerargAjusteCompet(const TgAjusteCompet& g);
    std::unique_ptr<TDoxXmlNode> GerargEstornoCred(const TgEstornoCred& g);
    std::unique_ptr<TDoxXmlNode> GerargCredPresOper(const TgCredPresOper& g);
    std::unique_ptr<TDoxXmlNode> GerargIBSCBSCredPres(const QString& grupo, const TgIBSCBSCredPres& g);
    std::unique_ptr<TDoxXmlNode> GerargCredPresIBSZFM(const TCredPresIBSZFM& g);
    // --- fim: Reforma

    // -----------------------------------------------------------------------
    // Apoio

    // infNFe.Versao comparada com 2.00, 3.00, 3.10, 4.00 (centésimos: 310).
    // Arredondada de novo só quando a versão muda (os grupos do item
    // perguntam várias vezes).
    int VersaoCentesimos() const
    {
        const double versao = NFe.infNFe.Versao;
        if (versao != m_versaoLida) {
            m_versaoLida = versao;
            m_versaoCentesimos = int(std::lround(versao * 100.0));
        }
        return m_versaoCentesimos;
    }
    bool VersaoMinima(int centesimos) const { return VersaoCentesimos() >= centesimos; }
    // Data e hora do relógio do estado do documento com o deslocamento do
    // estado ("2025-03-10T14:05:00-03:00").
    QString DataHoraComFuso(const QDateTime& dataHora) const;
    // Código, nome e UF do município que os endereços escrevem.
    void AjustarMunicipioUF(int& cMun, QString& xMun, QString& UF, int cPais) const;

private:
    mutable double m_versaoLida = -1;   // a versão de m_versaoCentesimos
    mutable int m_versaoCentesimos = -100;
    void AdicionarAlertaOcorrencias(const QString& id, const QString& tag, const QString& descricao, int maximo);
    std::unique_ptr<TDoxXmlNode> GerarLocal(const TLocal& local, const QString& grupo, QChar letraId);
    std::unique_ptr<TDoxXmlNode> GerarObs(const QString& grupo, const QString& xCampo, const QString& xTexto,
                                          const QString& idCampo, const QString& idTexto);
    void ConferirGTIN(const QString& gtin, const QString& id, const QString& tag, const QString& descricao);
};
