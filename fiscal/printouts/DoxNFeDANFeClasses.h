#pragma once
// Base das impressões da NF-e e da NFC-e: a ligação com o componente da NF-e,
// o tipo de impressão, as opções que decidem quais textos saem, os pontos de
// entrada de impressão e PDF (que dão "não implementado" até um componente
// implementá-los) e os montadores de texto a partir do modelo TNFe.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "fiscal/nfe/DoxDFeDANFeReport.h"

#include <QDate>
#include <QString>

#include <cstdint>

class QIODevice;
class TDoxDFeDANFeTextos;
class TInfEvento;
class TRetInfEvento;
class TinutNFe;

// O que as impressões usam do componente da NF-e: as notas carregadas, a
// marca de quebra de linha, o QR code e o endereço de consulta, a rotina de
// pastas, os eventos e a inutilização. O componente da NF-e implementa esta
// interface; ao ser destruído, desliga a impressão ligada a ele.
class IDoxNFeImpressao {
public:
    IDoxNFeImpressao() = default;
    virtual ~IDoxNFeImpressao();
    IDoxNFeImpressao(const IDoxNFeImpressao&) = delete;
    IDoxNFeImpressao& operator=(const IDoxNFeImpressao&) = delete;

    virtual int QuantidadeNotas() const = 0;
    virtual TNFe& Nota(int indice) = 0;
    // Marca de quebra de linha dos textos (configuração QuebradeLinha).
    virtual QString QuebradeLinha() const = 0;
    // Texto do QR code da NFC-e montado pelas configurações do componente.
    virtual QString GetURLQRCode(TNFe& nfe) = 0;
    // Endereço de consulta pela chave da UF, ambiente e versão do leiaute.
    virtual QString GetURLConsulta(int cUF, TDoxTipoAmbiente tpAmb, double versao) = 0;
    // Nome do modelo do componente ("NFe" ou "NFCe").
    virtual QString NomeModeloDFe() const = 0;
    virtual bool EmissaoPathNFe() const = 0;
    virtual bool AdicionarLiteral() const = 0;
    // Pasta a partir da inicial, do literal, do CNPJ/CPF e da IE do emitente,
    // da data e do modelo (a rotina de pastas das configurações de arquivos).
    virtual QString GetPath(const QString& pastaInicial, const QString& literal, const QString& CNPJ,
        const QString& IE, const QDate& data, const QString& modelo) = 0;
    // Eventos a imprimir e a inutilização (as impressões que não usam, não chamam).
    virtual int QuantidadeEventos() const { return 0; }
    virtual const TInfEvento* Evento(int /*indice*/) const { return nullptr; }
    // Resultado do registro do evento (nulo quando ainda não foi enviado).
    virtual const TRetInfEvento* RetEvento(int /*indice*/) const { return nullptr; }
    virtual const TinutNFe* InutNFe() const { return nullptr; }

    TDoxDFeDANFeTextos* DANFE() const { return m_danfe; }
    // Liga a impressão (e desliga a anterior); a impressão também se liga aqui.
    void SetDANFE(TDoxDFeDANFeTextos* danfe);

private:
    friend class TDoxDFeDANFeTextos;
    TDoxDFeDANFeTextos* m_danfe = nullptr;
};

// Falhas das impressões da NF-e.
class EDoxNFeImpressaoException : public EDoxDFeException {
public:
    using EDoxDFeException::EDoxDFeException;
};

enum class TpcnTributos { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd { infNenhum, infDescricao, infSeparadamente };
enum class TDescricaoPagamento : uint8_t { icaTipo = 1, icaBandeira = 2, icaAutorizacao = 4 };

enum TDetVeiculo : uint32_t {
    dv_tpOp = 1u << 0, dv_chassi = 1u << 1, dv_cCor = 1u << 2, dv_xCor = 1u << 3, dv_pot = 1u << 4,
    dv_cilin = 1u << 5, dv_pesoL = 1u << 6, dv_pesoB = 1u << 7, dv_nSerie = 1u << 8, dv_tpComb = 1u << 9,
    dv_nMotor = 1u << 10, dv_CMT = 1u << 11, dv_dist = 1u << 12, dv_anoMod = 1u << 13, dv_anoFab = 1u << 14,
    dv_tpPint = 1u << 15, dv_tpVeic = 1u << 16, dv_espVeic = 1u << 17, dv_VIN = 1u << 18,
    dv_condVeic = 1u << 19, dv_cMod = 1u << 20, dv_cCorDENATRAN = 1u << 21, dv_lota = 1u << 22,
    dv_tpRest = 1u << 23,
};
enum TDetMedicamento : uint8_t { dm_nLote = 1, dm_qLote = 2, dm_dFab = 4, dm_dVal = 8, dm_vPMC = 16 };
enum TDetArmamento : uint8_t { da_tpArma = 1, da_nSerie = 2, da_nCano = 4, da_descr = 8 };
enum TDetCombustivel : uint8_t {
    dc_cProdANP = 1, dc_CODIF = 2, dc_qTemp = 4, dc_UFCons = 8, dc_CIDE = 16, dc_qBCProd = 32,
    dc_vAliqProd = 64, dc_vCIDE = 128,
};
enum TDetRastro : uint8_t { dr_nLote = 1, dr_qLote = 2, dr_dFab = 4, dr_dVal = 8, dr_cAgreg = 16 };

// Seleção do valor líquido do item (bits).
enum TValorLiquidoItem : int { vliFrete = 1, vliDesconto = 2, vliOutro = 4, vliSeguro = 8 };

// Formato de dinheiro brasileiro com duas casas ("1.234,56").
QString FormatarMoeda(const Currency& valor);
QString FormatarMoeda(double valor);
// Data "DD/MM/YYYY" e data-hora "DD/MM/YYYY hh:nn:ss" (vazias para datas nulas).
QString FormatarData(const QDate& data);
QString FormatarDataHora(const QDateTime& dataHora);

// Opções, pontos de entrada e montadores de texto comuns às impressões da
// NF-e e da NFC-e, sobre a base ligada ao componente da NF-e.
class TDoxDFeDANFeTextos : public TDoxDFeDANFeReport {
    friend class IDoxNFeImpressao;

public:
    TDoxDFeDANFeTextos() = default;
    ~TDoxDFeDANFeTextos() override;

    IDoxNFeImpressao* DoxNFeImpressao() const { return m_doxNFe; }
    // Liga às notas, eventos e configurações do componente da NF-e (nulo
    // desliga); a interface passa a ter esta impressão como a sua.
    void SetDoxNFeImpressao(IDoxNFeImpressao* doxNFe);

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = false;
    TpcnTributos ImprimeTributos = TpcnTributos::trbNormal;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;

    // Definidos por quem imprime.
    QString Protocolo;
    Currency vTribFed;
    Currency vTribEst;
    Currency vTribMun;
    QString FonteTributos;
    QString ChaveTributos;
    // Índice (base 0) da nota sendo impressa quando a impressão percorre a lista.
    int IndiceImpressao = 0;

    // Pontos de entrada (nfe nulo: as notas carregadas no componente da NF-e).
    virtual void ImprimirDANFE(TNFe* nfe = nullptr);
    virtual void ImprimirDANFECancelado(TNFe* nfe = nullptr);
    virtual void ImprimirDANFEResumido(TNFe* nfe = nullptr);
    virtual void ImprimirDANFEPDF(TNFe* nfe = nullptr);
    virtual void ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(TNFe* nfe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(QIODevice* stream, TNFe* nfe = nullptr);
    virtual void ImprimirEVENTO(TNFe* nfe);
    virtual void ImprimirEVENTOPDF(TNFe* nfe);
    virtual void ImprimirEVENTOPDF(QIODevice* stream, TNFe* nfe = nullptr);
    virtual void ImprimirINUTILIZACAO(TNFe* nfe);
    virtual void ImprimirINUTILIZACAOPDF(TNFe* nfe);
    virtual void ImprimirINUTILIZACAOPDF(QIODevice* stream, TNFe* nfe = nullptr);
    // Sem nota: os eventos e a inutilização carregados no componente.
    void ImprimirEVENTO() override { ImprimirEVENTO(static_cast<TNFe*>(nullptr)); }
    void ImprimirEVENTOPDF() override { ImprimirEVENTOPDF(static_cast<TNFe*>(nullptr)); }
    void ImprimirINUTILIZACAO() override { ImprimirINUTILIZACAO(static_cast<TNFe*>(nullptr)); }
    void ImprimirINUTILIZACAOPDF() override { ImprimirINUTILIZACAOPDF(static_cast<TNFe*>(nullptr)); }
    // A marca de cancelada pedida pelo componente da NF-e.
    void ImprimirDANFEMarcaCancelada(TNFe* nfe = nullptr) override { ImprimirDANFECancelado(nfe); }

    // Nome da classe nas mensagens de "não implementado".
    virtual QString NomeClasse() const { return QStringLiteral("TDoxDFeDANFeReport"); }

    // Textos.
    QString QuebraDeLinha() const;
    virtual QString SeparadorDetalhamentos() const;
    virtual QString ObterCodigoProduto(const QString& ean, const QString& codigo) const;
    virtual QString ObterNomeEmitente(const QString& nome, const QString& fantasia) const;
    virtual QString ObterUnidades(const QString& unidade1, const QString& unidade2) const;
    virtual QString FormatarQuantidades(double quantidade1, double quantidade2) const;
    virtual QString FormatarValoresUnitarios(double valor1, double valor2) const;
    virtual QString ObterInformacoesComplementares(const TNFe& nfe) const;
    virtual QString FormatarDocumento(const QString& documento) const;
    virtual QString ObterDescricaoAdicionalProduto(const TNFe& nfe, int indice) const;
    virtual QString ObterPedidoItem(const TNFe& nfe, int indice) const;
    virtual QString ObterInformacoesFisco(const TNFe& nfe) const;
    virtual QString ObterObservacoesContribuinte(const TNFe& nfe) const;
    virtual QString ObterObservacoesFisco(const TNFe& nfe) const;
    virtual QString ObterProcessosReferenciados(const TNFe& nfe) const;
    virtual QString FormatarValorTotalItem(const Currency& valor, const Currency& desconto) const;
    virtual QString ObterCSTouCSOSN(TCRT crt, TCSOSNIcms csosn, TCSTIcms cst) const;
    virtual QString FormatarTributosItem(const Currency& valor) const;
    Currency CalcularDescontoTotal(const TNFe& nfe) const;
    Currency CalcularDescontoItem(const TNFe& nfe, int indice) const;
    QString ObterDescricaoProduto(const TNFe& nfe, int indice) const;

    // Pasta do PDF pelas regras de pastas do componente da NF-e.
    QString FormatarPathPDF(const QString& pasta) override;

protected:
    [[noreturn]] void NaoImplementado(const QString& entrada) const;
    // Nome do arquivo de um documento: o NomeDocumento, senão o padrão, na
    // pasta do PDF quando não traz pasta; sem extensão ganha ".pdf".
    QString MontarNomeArquivoPDF(const QString& nomePadrao);
    void DefinirArquivoPDF(const QString& v) { SetArquivoPDF(v); }

private:
    IDoxNFeImpressao* m_doxNFe = nullptr;
};

// Opções e textos do DANFE em A4.
class TDoxNFeDANFEClass : public TDoxDFeDANFeTextos {
public:
    // Formulário pré-impresso: molduras e títulos fixos não saem.
    bool FormularioContinuo = false;
    TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TpcnImprimeDescAcrescItem ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiSempre;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    bool ExibeDadosInscricaoSuframa = true;
    uint32_t DetVeiculos = dv_chassi | dv_xCor | dv_nSerie | dv_tpComb | dv_nMotor | dv_anoMod | dv_anoFab;
    uint8_t DetMedicamentos = dm_nLote | dm_qLote | dm_dFab | dm_dVal | dm_vPMC;
    uint8_t DetArmamentos = da_tpArma | da_nSerie | da_nCano | da_descr;
    uint8_t DetCombustiveis = dc_cProdANP | dc_CODIF | dc_qTemp | dc_UFCons | dc_CIDE | dc_qBCProd | dc_vAliqProd |
                              dc_vCIDE;
    uint8_t DetRastros = dr_nLote | dr_qLote | dr_dFab | dr_dVal | dr_cAgreg;
    bool ExpandirDadosAdicionaisAuto = false;
    TpcnInformacoesDePagamento ExibeCampoDePagamento = TpcnInformacoesDePagamento::eipNunca;
    bool Etiqueta = false;
    bool FormatarNumeroDocumento = true;
    bool ExibeCampoDuplicata = true;
    bool LogoemCima = false;

    TpcnPercentualTributos TributosPercentual() const { return m_tributosPercentual; }
    void SetTributosPercentual(TpcnPercentualTributos v);
    double TributosPercentualPersonalizado() const { return m_percentualPersonalizado; }
    void SetTributosPercentualPersonalizado(double v);

    QString NomeClasse() const override { return QStringLiteral("TDoxNFeDANFEClass"); }

    QString ObterDescricaoAdicionalProduto(const TNFe& nfe, int indice) const override;
    virtual QString ObterDetalhamentoVeiculo(const TNFe& nfe, int indice) const;
    virtual QString ObterDetalhamentoMedicamento(const TNFe& nfe, int indice) const;
    virtual QString ObterDetalhamentoArma(const TNFe& nfe, int indice) const;
    virtual QString ObterDetalhamentoCombustivel(const TNFe& nfe, int indice) const;
    virtual QString ObterDetalhamentoRastro(const TNFe& nfe, int indice) const;
    virtual double CalcularValorDesconto(double quantidade, double valorUnitario, double desconto) const;
    virtual QString ObterDocumentosReferenciados(const TNFe& nfe) const;
    virtual QString ObterTextoContingencia(const TNFe& nfe) const;
    virtual double CalcularPercentualTributos(double tributos, double valorProdutos, double valorNota) const;
    virtual QString ObterTributosItem(const TNFe& nfe, int indice) const;
    QString ObterProtocoloContingencia(const TNFe& nfe) const;
    QString ObterInscricaoSuframa(const TNFe& nfe) const;
    QString ObterPagamentos(const TNFe& nfe) const;
    QString ObterDadosAdicionais(const TNFe& nfe) const;
    bool ExibirDescAcrescItem(const Currency& valor) const;

private:
    TpcnPercentualTributos m_tributosPercentual = TpcnPercentualTributos::ptValorProdutos;
    double m_percentualPersonalizado = 0;
};

// Opções da DANFCe (bobina e A4).
class TDoxNFeDANFCEClass : public TDoxDFeDANFeTextos {
public:
    bool FormularioContinuo = false;
    int LarguraBobina = 302;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;
    uint8_t DescricaoPagamentos = uint8_t(TDescricaoPagamento::icaTipo) | uint8_t(TDescricaoPagamento::icaBandeira);
    bool FormatarNumeroDocumento = true;

    bool ImprimeEmUmaLinha() const { return m_umaLinha; }
    void SetImprimeEmUmaLinha(bool v);
    bool ImprimeEmDuasLinhas() const { return m_duasLinhas; }
    void SetImprimeEmDuasLinhas(bool v);

    bool ViaConsumidor = false;
    Currency vTroco;

    QString NomeClasse() const override { return QStringLiteral("TDoxNFeDANFCEClass"); }

    virtual QString ObterDescricaoPagamento(const TpagCollectionItem& pagamento) const;

private:
    bool m_umaLinha = false;
    bool m_duasLinhas = false;
};
