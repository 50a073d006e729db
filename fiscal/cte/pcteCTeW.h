#pragma once
// Escritor do XML da família do CT-e: CT-e (57), GTV-e (64), CT-e OS (67) e
// CT-e simplificado, leiautes 2.00, 3.00 e 4.00. Monta a chave e o Id, a raiz
// do modelo (e o invólucro do documento autorizado com protCTe), infCte com
// os grupos na ordem de cada modelo, infCTeSupl e a assinatura.
//
// Cada grupo tem o seu método, que devolve o elemento ou nullptr quando o
// grupo fica de fora. Os valores passam por AddNode: dado ruim vira alerta em
// ListaDeAlertas e a geração continua.
//
// Os grupos de valores e impostos ficam em pcteCTeWImposto.cpp; o conteúdo
// do CT-e normal, os modais e os grupos do CT-e OS, GTV-e e simplificado em
// pcteCTeWNormal.cpp.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxXmlWriter.h"

#include <QString>
#include <memory>
#include <vector>

namespace cte {

class TCTeXmlWriterOptions : public TDoxXmlWriterOptions {
public:
    bool AjustarTagNro = false;           // "5" -> "005" no nro dos endereços
    bool NormatizarMunicipios = false;    // completa código/nome do município pela tabela
    TModoAssinatura GerarTagAssinatura = TModoAssinatura::maSeAssinada;
    QString PathArquivoMunicipios;        // pasta da tabela de municípios
    bool ValidarInscricoes = false;       // IE pela UF e inscrição SUFRAMA
};

using TListaElementos = std::vector<std::unique_ptr<TDoxXmlNode>>;

class TCTeXmlWriter : public TDoxXmlWriter {
public:
    // O modelo não é do escritor: precisa viver mais que ele.
    explicit TCTeXmlWriter(TCTe& cte);
    ~TCTeXmlWriter() override;

    TCTe& CTe;
    TVersaoCTe VersaoDF = TVersaoCTe::ve400;
    TModeloCTe ModeloDF = TModeloCTe::moCTe;
    // Responsável técnico: o código (CSRT) só entra no hashCSRT, nunca no XML.
    int IdCSRT = 0;
    QString CSRT;
    QString ChaveCTe;  // a chave de 44 dígitos da última geração

    TCTeXmlWriterOptions& Opcoes();

    // Monta o documento em Document() (o anterior é descartado) e refaz
    // ListaDeAlertas. Muda no modelo infCTe.Id, ide.cDV, ide.cCT, a URI da
    // assinatura (quando escrita) e o país 0 das partes (vira 1058).
    bool GerarXml() override;

    // --- quadro, identificação e partes (pcteCTeW.cpp)
    std::unique_ptr<TDoxXmlNode> GerarInfCTe();
    std::unique_ptr<TDoxXmlNode> GerarInfCTeSupl();
    std::unique_ptr<TDoxXmlNode> GerarProtCTe();
    std::unique_ptr<TDoxXmlNode> GerarIde();
    std::unique_ptr<TDoxXmlNode> GerarToma3();
    std::unique_ptr<TDoxXmlNode> GerarToma4();
    TListaElementos GerarInfPercurso();
    std::unique_ptr<TDoxXmlNode> GerarGCompraGov();
    std::unique_ptr<TDoxXmlNode> GerarCompl();
    std::unique_ptr<TDoxXmlNode> GerarFluxo();
    std::unique_ptr<TDoxXmlNode> GerarEntrega();
    TListaElementos GerarObsCont();
    TListaElementos GerarObsFisco();
    std::unique_ptr<TDoxXmlNode> GerarEmit();
    std::unique_ptr<TDoxXmlNode> GerarEnderEmit();
    std::unique_ptr<TDoxXmlNode> GerarToma();
    std::unique_ptr<TDoxXmlNode> GerarRem();
    std::unique_ptr<TDoxXmlNode> GerarExped();
    std::unique_ptr<TDoxXmlNode> GerarReceb();
    std::unique_ptr<TDoxXmlNode> GerarDest();
    std::unique_ptr<TDoxXmlNode> GerarOrigem();
    std::unique_ptr<TDoxXmlNode> GerarDestino();

    // --- valor da prestação e impostos (pcteCTeWImposto.cpp)
    std::unique_ptr<TDoxXmlNode> GerarVPrest();
    TListaElementos GerarComp(const TCompCollection& lista);
    std::unique_ptr<TDoxXmlNode> GerarImp();
    std::unique_ptr<TDoxXmlNode> GerarICMS();
    std::unique_ptr<TDoxXmlNode> GerarICMSUFFim();
    std::unique_ptr<TDoxXmlNode> GerarInfTribFed();
    std::unique_ptr<TDoxXmlNode> GerarIBSCBS(const TIBSCBS& ibscbs);
    std::unique_ptr<TDoxXmlNode> GerarGIBSCBS(const TIBSCBS& ibscbs);
    std::unique_ptr<TDoxXmlNode> GerarGTribRegular(const TgTribRegular& g);
    std::unique_ptr<TDoxXmlNode> GerarGTribCompraGov(const TgTribCompraGov& g);
    std::unique_ptr<TDoxXmlNode> GerarGEstornoCred(const TgEstornoCred& g);

    // --- conteúdo do CT-e normal, modais e demais grupos (pcteCTeWNormal.cpp)
    std::unique_ptr<TDoxXmlNode> GerarInfCTeNorm();
    std::unique_ptr<TDoxXmlNode> GerarInfCarga(const TInfCarga& carga);
    std::unique_ptr<TDoxXmlNode> GerarInfDoc();
    TListaElementos GerarInfNF();
    TListaElementos GerarInfNFe(const TInfNFeCollection& lista);
    TListaElementos GerarInfOutros();
    TListaElementos GerarInfDCe();
    TListaElementos GerarInfUnidCarga(const TinfUnidCargaCollection& lista);
    TListaElementos GerarInfUnidTransp(const TinfUnidTranspCollection& lista);
    std::unique_ptr<TDoxXmlNode> GerarDocAnt();
    TListaElementos GerarSeg();
    TListaElementos GerarPeri(const TPeriCollection& lista);
    TListaElementos GerarVeicNovos();
    std::unique_ptr<TDoxXmlNode> GerarInfGlobalizado();
    std::unique_ptr<TDoxXmlNode> GerarInfServVinc();
    std::unique_ptr<TDoxXmlNode> GerarInfModal();
    std::unique_ptr<TDoxXmlNode> GerarInfModalSimp(const TinfModal& modal);
    std::unique_ptr<TDoxXmlNode> GerarRodo(const TRodo& rodo);
    std::unique_ptr<TDoxXmlNode> GerarRodoOS();
    std::unique_ptr<TDoxXmlNode> GerarAereo(const TAereo& aereo);
    std::unique_ptr<TDoxXmlNode> GerarAquav(const TAquav& aquav);
    std::unique_ptr<TDoxXmlNode> GerarFerrov();
    std::unique_ptr<TDoxXmlNode> GerarDuto();
    std::unique_ptr<TDoxXmlNode> GerarMultimodal();
    std::unique_ptr<TDoxXmlNode> GerarInfServico();
    TListaElementos GerarInfDocRef();
    TListaElementos GerarInfGTVe();
    std::unique_ptr<TDoxXmlNode> GerarCobr(const TCobr& cobr);
    std::unique_ptr<TDoxXmlNode> GerarInfCteSub(const TInfCteSub& sub);
    std::unique_ptr<TDoxXmlNode> GerarInfCteComp();
    TListaElementos GerarInfCteCompLista();
    std::unique_ptr<TDoxXmlNode> GerarInfCteAnu();
    std::unique_ptr<TDoxXmlNode> GerarDetGTV();
    TListaElementos GerarDet();
    std::unique_ptr<TDoxXmlNode> GerarTotal();
    std::unique_ptr<TDoxXmlNode> GerarPgtoVinc();
    TListaElementos GerarAutXML();
    std::unique_ptr<TDoxXmlNode> GerarInfRespTec();

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override;

    // --- apoio comum aos grupos
    bool DesdeVersao300() const { return VersaoDF != TVersaoCTe::ve200; }
    bool Versao400() const { return VersaoDF == TVersaoCTe::ve400; }
    QString VersaoTexto() const;
    // Data e hora com o deslocamento do estado de ide.cUF (25 caracteres).
    QString DataHoraComFuso(const QDateTime& dataHora) const;
    // Elemento de chave de acesso: sem prefixo e com o alerta de chave inválida.
    std::unique_ptr<TDoxXmlNode> AddNodeChave(const QString& id, const QString& tag, const QString& chave,
                                              int ocorrencias, const QString& descricao,
                                              const QString& descricaoAlerta = QString());
    // Inscrição estadual de uma parte: "ISENTO" como está, senão só dígitos.
    std::unique_ptr<TDoxXmlNode> GerarIE(const QString& ie, const QString& uf);
    // Endereço de uma parte (enderToma, enderReme...), com o país 0 passado a 1058.
    std::unique_ptr<TDoxXmlNode> GerarEndereco(const QString& tag, TEndereco& endereco);
    // xLgr .. UF de um endereço do Brasil (emitente, origem, destino, ferrovia).
    void GerarEnderecoBrasil(TDoxXmlNode* pai, QString xLgr, QString nro, QString xCpl, QString xBairro,
                             int cMun, QString xMun, int CEP, QString UF);
    // Documento de uma parte: CNPJ/CPF no Brasil, CNPJ de zeros no exterior.
    std::unique_ptr<TDoxXmlNode> GerarDocumentoParte(const QString& idCNPJ, const QString& idCPF,
                                                     const QString& documento, const TEndereco& endereco);
    // Grupo rem, exped, receb ou dest (xFant e ISUF só quando dados).
    std::unique_ptr<TDoxXmlNode> GerarParte(const QString& grupo, const QString& tagEndereco,
                                            const QString& CNPJCPF, const QString& IE, const QString& xNome,
                                            const QString* xFant, const QString& fone, const QString* ISUF,
                                            TEndereco& endereco, const QString& email);
    // Nome de homologação das partes rem, exped, receb e dest.
    QString NomeParte(const QString& nome) const;
    // Estado e município conferidos (alerta "Conteúdo inválido").
    void ConferirUF(const QString& id, const QString& tag, const QString& uf,
                    const QString& descricao = QStringLiteral("Sigla da UF"));
    void ConferirMunicipio(const QString& id, const QString& tag, int cMun,
                           const QString& descricao = QStringLiteral("Código IBGE do município"));
};

} // namespace cte
