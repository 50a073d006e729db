/*
 * Builds the texts that the printed forms of NF-e and NFC-e show, and keeps the two-way link
 * between a layout object and the component that holds the notes. The base print and PDF entry
 * points throw, so a concrete layout has to override the ones it supports. Item descriptions are
 * assembled from fragments that bring their own separators, while the note-wide blocks use the
 * component's line-break mark. ObterDadosAdicionais joins those blocks in print order and turns
 * the marks into real line breaks at the very end. The printing switches are read on each call, so
 * they must be set before the texts are requested.
 */
#include "fiscal/printouts/DoxNFeDANFeClasses.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

#include <QDir>
#include <QFileInfo>

namespace {

// SemQuebrasNoFim chops two characters per match, which is the length of this constant; changing
// one means changing the other.
const QString kCRLF = QStringLiteral("\r\n");

// Tira os pares CR LF do fim.
QString SemQuebrasNoFim(QString texto)
{
    while (texto.endsWith(kCRLF)) texto.chop(2);
    return texto;
}

} // namespace

QString FormatarMoeda(const Currency& valor)
{
    return valor.ParaTextoBR(2, true);
}

QString FormatarMoeda(double valor)
{
    return FormatarComMascara(valor, QStringLiteral(",0.00"));
}

// An invalid date gives an empty text, so a date absent from the note prints as blank. The pattern
// is fixed and does not follow the machine's regional settings.
QString FormatarData(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString FormatarDataHora(const QDateTime& dataHora)
{
    return dataHora.isValid() ? dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

// ---------------------------------------------------------------------------
// Ligação com o componente da NF-e

IDoxNFeImpressao::~IDoxNFeImpressao()
{
    // The layout does not belong to this object and may outlive it, so its back pointer is cleared
    // here instead of being left dangling.
    if (m_danfe) m_danfe->m_doxNFe = nullptr;
}

// Links both sides whichever one starts. For a component A and a layout D, A stores D and calls
// D's setter, which stores A and calls back here; that second call finds D already stored and
// returns.
void IDoxNFeImpressao::SetDANFE(TDoxDFeDANFeTextos* danfe)
{
    if (m_danfe == danfe) return;
    TDoxDFeDANFeTextos* anterior = m_danfe;
    // Must be stored before the other side is notified, because the equality test above is what
    // ends the mutual calls.
    m_danfe = danfe;
    // The former layout is released only if it still points here, so a link it has since made with
    // another component survives.
    if (anterior && anterior->m_doxNFe == this) anterior->m_doxNFe = nullptr;
    if (danfe && danfe->m_doxNFe != this) danfe->SetDoxNFeImpressao(this);
}

// Mirror of the component's destructor: the back pointer is cleared only when it still refers to
// this layout.
TDoxDFeDANFeTextos::~TDoxDFeDANFeTextos()
{
    if (m_doxNFe && m_doxNFe->m_danfe == this) m_doxNFe->m_danfe = nullptr;
}

// Counterpart of SetDANFE with the same order of steps. Passing null just undoes the link on both
// sides.
void TDoxDFeDANFeTextos::SetDoxNFeImpressao(IDoxNFeImpressao* doxNFe)
{
    if (doxNFe == m_doxNFe) return;
    IDoxNFeImpressao* anterior = m_doxNFe;
    m_doxNFe = doxNFe;
    if (anterior && anterior->m_danfe == this) anterior->m_danfe = nullptr;
    // Called without checking the other side first, since SetDANFE returns at once when this
    // layout is already registered there.
    if (doxNFe) doxNFe->SetDANFE(this);
}

// ---------------------------------------------------------------------------
// Pontos de entrada

void TDoxDFeDANFeTextos::NaoImplementado(const QString& entrada) const
{
    // NomeClasse() is overridden by the concrete layouts, so the message names the layout in use
    // along with the entry point that it lacks.
    throw EDoxNFeImpressaoException(entrada + QStringLiteral(" não implementado em: ") + NomeClasse());
}

void TDoxDFeDANFeTextos::ImprimirDANFE(TNFe*) { NaoImplementado(QStringLiteral("ImprimirDANFE")); }

void TDoxDFeDANFeTextos::ImprimirDANFECancelado(TNFe* nfe)
{
    // a marca de cancelada da base: liga, imprime e desliga (também na falha)
    TDoxDFeDANFeReport::ImprimirDANFEMarcaCancelada(nfe);
}

void TDoxDFeDANFeTextos::ImprimirDANFEResumido(TNFe*) { NaoImplementado(QStringLiteral("ImprimirDANFEResumido")); }
void TDoxDFeDANFeTextos::ImprimirDANFEPDF(TNFe*) { NaoImplementado(QStringLiteral("ImprimirDANFEPDF")); }
void TDoxDFeDANFeTextos::ImprimirDANFEPDF(QIODevice*, TNFe*) { NaoImplementado(QStringLiteral("ImprimirDANFEPDF")); }
void TDoxDFeDANFeTextos::ImprimirDANFEResumidoPDF(TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}
void TDoxDFeDANFeTextos::ImprimirDANFEResumidoPDF(QIODevice*, TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}
void TDoxDFeDANFeTextos::ImprimirEVENTO(TNFe*) { NaoImplementado(QStringLiteral("ImprimirEVENTO")); }
void TDoxDFeDANFeTextos::ImprimirEVENTOPDF(TNFe*) { NaoImplementado(QStringLiteral("ImprimirEVENTOPDF")); }
void TDoxDFeDANFeTextos::ImprimirEVENTOPDF(QIODevice*, TNFe*) { NaoImplementado(QStringLiteral("ImprimirEVENTOPDF")); }
void TDoxDFeDANFeTextos::ImprimirINUTILIZACAO(TNFe*) { NaoImplementado(QStringLiteral("ImprimirINUTILIZACAO")); }
void TDoxDFeDANFeTextos::ImprimirINUTILIZACAOPDF(TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}
void TDoxDFeDANFeTextos::ImprimirINUTILIZACAOPDF(QIODevice*, TNFe*)
{
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

// Works out the PDF folder from the note being printed. Without a linked component the base class
// decides, and with no notes loaded the folder comes back unchanged.
QString TDoxDFeDANFeTextos::FormatarPathPDF(const QString& pasta)
{
    if (!m_doxNFe) return TDoxDFeDANFeReport::FormatarPathPDF(pasta);
    if (m_doxNFe->QuantidadeNotas() == 0) return pasta;
    int indice = IndiceImpressao;
    // An index outside the list falls back to the first note; for example, index 3 with two notes
    // loaded uses note 0.
    if (indice < 0 || indice >= m_doxNFe->QuantidadeNotas()) indice = 0;
    const TNFe& nfe = m_doxNFe->Nota(indice);
    // The date handed to GetPath is either the note's issue date or today, so with the option off
    // the same note printed on different days passes different dates.
    const QDate data = m_doxNFe->EmissaoPathNFe() ? nfe.Ide.dEmi.date() : QDate::currentDate();
    // Stays empty for a model other than 55, 65 or 0. Zero means the note does not carry a model
    // yet, and then the component's configured name is used.
    QString modelo;
    if (nfe.Ide.mod == 55) modelo = QStringLiteral("NFe");
    else if (nfe.Ide.mod == 65) modelo = QStringLiteral("NFCe");
    else if (nfe.Ide.mod == 0) modelo = m_doxNFe->NomeModeloDFe();
    const QString literal = m_doxNFe->AdicionarLiteral() ? modelo : QString();
    // CNPJ e IE vêm do XML: só letras e dígitos entram no caminho
    return m_doxNFe->GetPath(pasta, literal, SomenteLetrasDigitos(nfe.Emit.CNPJCPF), SomenteLetrasDigitos(nfe.Emit.IE), data,
        modelo);
}

// Completes the PDF name: the document name wins over the default, a bare name receives the PDF
// folder, and a name without a suffix receives ".pdf". So "nota" becomes PathPDF() plus
// "nota.pdf", while a name that already holds a slash or backslash keeps its own folder.
QString TDoxDFeDANFeTextos::MontarNomeArquivoPDF(const QString& nomePadrao)
{
    QString nome = NomeDocumento().trimmed();
    if (nome.isEmpty()) nome = nomePadrao;
    QFileInfo info(nome);
    // The folder is joined with no separator added, so PathPDF() has to end with one.
    if (!nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\'))) nome = PathPDF() + nome;
    if (info.suffix().isEmpty()) nome += QStringLiteral(".pdf");
    return nome;
}

// ---------------------------------------------------------------------------
// Textos

QString TDoxDFeDANFeTextos::QuebraDeLinha() const
{
    // The bar is the mark assumed when no component is linked; the blocks built with it are
    // converted in ObterDadosAdicionais.
    return m_doxNFe ? m_doxNFe->QuebradeLinha() : QStringLiteral("|");
}

// Separator placed between the details of one item: a new line, or a dash that keeps everything on
// the same line.
QString TDoxDFeDANFeTextos::SeparadorDetalhamentos() const
{
    return QuebraLinhaEmDetalhamentos ? kCRLF : QStringLiteral(" - ");
}

QString TDoxDFeDANFeTextos::ObterCodigoProduto(const QString& ean, const QString& codigo) const
{
    const QString e = ean.trimmed();
    // "SEM GTIN" is the text the NF-e layout prescribes for a product without a barcode, so it
    // counts as no EAN and the seller's own code is printed.
    if (ImprimeCodigoEan && !e.isEmpty() && e != QLatin1String("SEM GTIN")) return e;
    return codigo.trimmed();
}

QString TDoxDFeDANFeTextos::ObterNomeEmitente(const QString& nome, const QString& fantasia) const
{
    return ImprimeNomeFantasia && !fantasia.isEmpty() ? fantasia : nome;
}

// The second unit goes on its own line, and only when filled in. FormatarQuantidades and
// FormatarValoresUnitarios stack their second value the same way, so the columns of an item can be
// read line by line.
QString TDoxDFeDANFeTextos::ObterUnidades(const QString& unidade1, const QString& unidade2) const
{
    QString r = unidade1.trimmed();
    if (!unidade2.trimmed().isEmpty()) r += kCRLF + unidade2.trimmed();
    return r;
}

QString TDoxDFeDANFeTextos::FormatarQuantidades(double quantidade1, double quantidade2) const
{
    // os formatos da base não são const
    auto* base = const_cast<TDoxDFeDANFeTextos*>(this);
    QString r = base->FormatarQuantidade(quantidade1);
    // A second quantity of zero or less adds no line.
    if (quantidade2 > 0) r += kCRLF + base->FormatarQuantidade(quantidade2);
    return r;
}

QString TDoxDFeDANFeTextos::FormatarValoresUnitarios(double valor1, double valor2) const
{
    auto* base = const_cast<TDoxDFeDANFeTextos*>(this);
    QString r = base->FormatarValorUnitario(valor1);
    if (valor2 > 0) r += kCRLF + base->FormatarValorUnitario(valor2);
    return r;
}

// Returns the free text ready to be followed by the other blocks. Trailing CR LF pairs go first so
// they leave no blank lines, then a mark is added if another block has content. With "Obs" and a
// filled infAdFisco the result is "Obs|" when the mark is a bar.
QString TDoxDFeDANFeTextos::ObterInformacoesComplementares(const TNFe& nfe) const
{
    QString r = SemQuebrasNoFim(nfe.InfAdic.infCpl);
    const TInfAdic& a = nfe.InfAdic;
    const bool mais = !a.infAdFisco.isEmpty() || a.obsFisco.Count() > 0 || a.procRef.Count() > 0 ||
                      a.obsCont.Count() > 0;
    const QString marca = QuebraDeLinha();
    // The check on the ending avoids a doubled mark when the text already closes with one.
    if (!r.isEmpty() && mais && !r.endsWith(marca)) r += marca;
    return r;
}

QString TDoxDFeDANFeTextos::FormatarDocumento(const QString& documento) const
{
    if (documento.isEmpty()) return QString();
    // Length alone decides: 14 characters are a CNPJ and any other length is treated as a CPF. The
    // value must therefore come without punctuation, since a CPF with dots and dash also has 14
    // characters.
    if (documento.size() == 14) return QStringLiteral(" CNPJ: ") + FormatarCNPJ(documento);
    return QStringLiteral(" CPF: ") + FormatarCPF(documento);
}

// Gives the item's extra text only when the option places it in the description. With a bar as the
// mark and " - " as the separator, "Azul|Tam M" becomes " - Azul - Tam M". An index outside the
// list yields an empty text.
QString TDoxDFeDANFeTextos::ObterDescricaoAdicionalProduto(const TNFe& nfe, int indice) const
{
    if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || indice < 0 || indice >= nfe.Det.Count()) return {};
    QString r = nfe.Det[indice].infAdProd.trimmed();
    const QString marca = QuebraDeLinha();
    // The test matters because QString::replace with an empty search text would insert the
    // separator between all the characters.
    if (!marca.isEmpty()) r.replace(marca, SeparadorDetalhamentos(), Qt::CaseInsensitive);
    // The leading separator is added only to a non-empty text, so the caller can append the result
    // directly to the product name.
    if (!r.isEmpty()) r.prepend(SeparadorDetalhamentos());
    return r;
}

QString TDoxDFeDANFeTextos::ObterPedidoItem(const TNFe& nfe, int indice) const
{
    if (!ImprimeXPedNItemPed || indice < 0 || indice >= nfe.Det.Count()) return {};
    const TProd& p = nfe.Det[indice].Prod;
    if (p.xPed.isEmpty() && p.nItemPed.isEmpty()) return {};
    // The leading semicolon is a placeholder that the next line turns into the separator. With " -
    // ", order 123 and item 4 give " - N.Pedido = 123  N.Item = 4". A semicolon inside the order
    // number is replaced too.
    QString r = QStringLiteral(";N.Pedido = ") + p.xPed + QStringLiteral("  N.Item = ") + p.nItemPed;
    return r.replace(QLatin1Char(';'), SeparadorDetalhamentos());
}

QString TDoxDFeDANFeTextos::ObterInformacoesFisco(const TNFe& nfe) const
{
    return nfe.InfAdic.infAdFisco;
}

// Each observation becomes "field: text". Two of them give "A: 1|B: 2| " with a bar as the mark;
// the closing mark makes the next block start on a new line.
QString TDoxDFeDANFeTextos::ObterObservacoesContribuinte(const TNFe& nfe) const
{
    if (!ImprimeInfContr || nfe.InfAdic.obsCont.Count() == 0) return {};
    QStringList partes;
    for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i)
        partes << nfe.InfAdic.obsCont[i].xCampo + QStringLiteral(": ") + nfe.InfAdic.obsCont[i].xTexto;
    const QString marca = QuebraDeLinha();
    return partes.join(marca) + marca + QLatin1Char(' ');
}

// Same format as the taxpayer's observations, but with no option to hide it.
QString TDoxDFeDANFeTextos::ObterObservacoesFisco(const TNFe& nfe) const
{
    if (nfe.InfAdic.obsFisco.Count() == 0) return {};
    QStringList partes;
    for (int i = 0; i < nfe.InfAdic.obsFisco.Count(); ++i)
        partes << nfe.InfAdic.obsFisco[i].xCampo + QStringLiteral(": ") + nfe.InfAdic.obsFisco[i].xTexto;
    const QString marca = QuebraDeLinha();
    return partes.join(marca) + marca + QLatin1Char(' ');
}

// Joins the referenced processes with marks and closes with one, like the observation blocks, so
// it can be followed directly by another block.
QString TDoxDFeDANFeTextos::ObterProcessosReferenciados(const TNFe& nfe) const
{
    if (nfe.InfAdic.procRef.Count() == 0) return {};
    QStringList partes;
    for (int i = 0; i < nfe.InfAdic.procRef.Count(); ++i) {
        const TprocRefCollectionItem& p = nfe.InfAdic.procRef[i];
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + p.nProc + QStringLiteral(" - ORIGEM: ") +
                      indProcToDescStr(p.indProc);
    }
    const QString marca = QuebraDeLinha();
    return partes.join(marca) + marca + QLatin1Char(' ');
}

QString TDoxDFeDANFeTextos::FormatarValorTotalItem(const Currency& valor, const Currency& desconto) const
{
    return FormatarMoeda(ImprimeTotalLiquido ? valor - desconto : valor);
}

QString TDoxDFeDANFeTextos::ObterCSTouCSOSN(TCRT crt, TCSOSNIcms csosn, TCSTIcms cst) const
{
    // For these two tax regimes the item normally carries a CSOSN. The four CST codes tested below
    // are the single-phase fuel taxation ones, which are reported as CST under these regimes too,
    // so they are printed as such.
    if (crt == TCRT::crt1 || crt == TCRT::crt4) {
        if (cst == TCSTIcms::cst02 || cst == TCSTIcms::cst15 || cst == TCSTIcms::cst53 || cst == TCSTIcms::cst61)
            return CSTIcmsToStr(cst);
        return CSOSNIcmsToStr(csosn);
    }
    return CSTIcmsToStr(cst);
}

QString TDoxDFeDANFeTextos::FormatarTributosItem(const Currency& valor) const
{
    // A hidden value prints as zero rather than blank, so the column is never empty.
    return ExibeTotalTributosItem ? FormatarMoeda(valor) : QStringLiteral("0,00");
}

// The relieved ICMS is added to the discount when the option asks for it: a discount of 10 and
// relieved ICMS of 5 print as 15. CalcularDescontoItem applies the same option, and both must
// change together for the items to agree with the total.
Currency TDoxDFeDANFeTextos::CalcularDescontoTotal(const TNFe& nfe) const
{
    Currency r = nfe.Total.ICMSTot.vDesc;
    if (ExibeICMSDesoneradoComoDesconto()) r += nfe.Total.ICMSTot.vICMSDeson;
    return r;
}

Currency TDoxDFeDANFeTextos::CalcularDescontoItem(const TNFe& nfe, int indice) const
{
    // An index outside the list counts as no discount.
    if (indice < 0 || indice >= nfe.Det.Count()) return {};
    Currency r = nfe.Det[indice].Prod.vDesc;
    if (ExibeICMSDesoneradoComoDesconto()) r += nfe.Det[indice].Imposto.ICMS.vICMSDeson;
    return r;
}

QString TDoxDFeDANFeTextos::ObterDescricaoProduto(const TNFe& nfe, int indice) const
{
    if (indice < 0 || indice >= nfe.Det.Count()) return {};
    // Plain concatenation is enough because the two additions are either empty or start with their
    // own separator.
    return nfe.Det[indice].Prod.xProd + ObterDescricaoAdicionalProduto(nfe, indice) + ObterPedidoItem(nfe, indice);
}

// ---------------------------------------------------------------------------
// DANFE em A4

void TDoxNFeDANFEClass::SetTributosPercentual(TpcnPercentualTributos v)
{
    m_tributosPercentual = v;
    // Leaving the custom mode discards its percentage, so an old value cannot return if the mode
    // is chosen again later.
    if (v != TpcnPercentualTributos::ptPersonalizado) m_percentualPersonalizado = 0;
}

void TDoxNFeDANFEClass::SetTributosPercentualPersonalizado(double v)
{
    // The mode must be set before the value: a percentage given while another mode is active is
    // stored as zero.
    m_percentualPersonalizado = m_tributosPercentual == TpcnPercentualTributos::ptPersonalizado ? v : 0;
}

// Adds the approximate taxes after the base text, then, if enabled, the vehicle, medicine, batch,
// weapon and fuel details. Each fragment is empty when it does not apply to the item.
QString TDoxNFeDANFEClass::ObterDescricaoAdicionalProduto(const TNFe& nfe, int indice) const
{
    QString r = TDoxDFeDANFeTextos::ObterDescricaoAdicionalProduto(nfe, indice) + ObterTributosItem(nfe, indice);
    if (ImprimeDetalhamentoEspecifico)
        r += ObterDetalhamentoVeiculo(nfe, indice) + ObterDetalhamentoMedicamento(nfe, indice) +
             ObterDetalhamentoRastro(nfe, indice) + ObterDetalhamentoArma(nfe, indice) +
             ObterDetalhamentoCombustivel(nfe, indice);
    return r;
}

// Shows the approximate taxes of the item and their share of a base. Taxes of 18 on products of
// 100 give 18%; in the ptValorNF mode, with freight of 20, the base is 120 and the share is 15%.
QString TDoxNFeDANFEClass::ObterTributosItem(const TNFe& nfe, int indice) const
{
    if (!ExibeTotalTributosItem || indice < 0 || indice >= nfe.Det.Count()) return {};
    const TDetCollectionItem& d = nfe.Det[indice];
    if (d.Imposto.vTotTrib.EhZero()) return {};
    QString r = SeparadorDetalhamentos() + QStringLiteral("Val Aprox Tributos: ") + FormatarMoeda(d.Imposto.vTotTrib);
    // The product value is the base in the other modes, the custom one included; the custom
    // percentage is not used per item.
    Currency base = d.Prod.vProd;
    if (m_tributosPercentual == TpcnPercentualTributos::ptValorNF)
        base = d.Prod.vProd + d.Prod.vFrete + d.Prod.vOutro + d.Prod.vSeg + d.Imposto.IPI.vIPI + d.Imposto.ICMS.vICMSST;
    // With a zero base the percentage is left out, which avoids a division by zero; the amount
    // itself still prints.
    if (!base.EhZero())
        r += QStringLiteral(" (") + FormatarMoeda(d.Imposto.vTotTrib.ParaDouble() * 100 / base.ParaDouble()) +
             QStringLiteral("%)");
    return r;
}

QString TDoxNFeDANFEClass::ObterDetalhamentoVeiculo(const TNFe& nfe, int indice) const
{
    if (indice < 0 || indice >= nfe.Det.Count()) return {};
    const TveicProd& v = nfe.Det[indice].Prod.veicProd;
    // The chassis number tells whether the item is a vehicle at all; without it none of the other
    // vehicle fields print.
    if (v.chassi.isEmpty()) return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    // Appends a field only if its bit is set in DetVeiculos. An empty value still prints its
    // label. Each piece ends with the separator, and the block also starts with one.
    auto add = [&](uint32_t opcao, const QString& rotulo, const QString& valor) {
        if (DetVeiculos & opcao) r += rotulo + valor + sep;
    };
    add(dv_tpOp, QStringLiteral("TIPO DA OPERAÇÃO: "), TipoOperacaoToDescStr(v.tpOp));
    add(dv_chassi, QStringLiteral("CHASSI: "), v.chassi);
    add(dv_cCor, QStringLiteral("CÓDIGO DA COR: "), v.cCor);
    add(dv_xCor, QStringLiteral("NOME DA COR: "), v.xCor);
    add(dv_pot, QStringLiteral("POTÊNCIA DO MOTOR: "), v.pot);
    add(dv_cilin, QStringLiteral("CILINDRADAS: "), v.cilin);
    add(dv_pesoL, QStringLiteral("PESO LÍQUIDO: "), v.pesoL);
    add(dv_pesoB, QStringLiteral("PESO BRUTO: "), v.pesoB);
    add(dv_nSerie, QStringLiteral("NÚMERO DE SÉRIE: "), v.nSerie);
    add(dv_tpComb, QStringLiteral("COMBUSTÍVEL: "), CombustivelToDescStr(v.tpComb));
    add(dv_nMotor, QStringLiteral("NÚMERO DO MOTOR: "), v.nMotor);
    add(dv_CMT, QStringLiteral("CAP. MÁX. TRAÇÃO: "), v.CMT);
    add(dv_dist, QStringLiteral("DISTÂNCIA ENTRE EIXOS: "), v.dist);
    add(dv_anoMod, QStringLiteral("ANO DO MODELO: "), QString::number(v.anoMod));
    add(dv_anoFab, QStringLiteral("ANO DE FABRICAÇÃO: "), QString::number(v.anoFab));
    add(dv_tpPint, QStringLiteral("TIPO DE PINTURA: "), v.tpPint);
    add(dv_tpVeic, QStringLiteral("TIPO DE VEÍCULO: "), TipoVeiculoToDescStr(v.tpVeic));
    add(dv_espVeic, QStringLiteral("ESPÉCIE DO VEÍCULO: "), EspecieVeiculoToDescStr(v.espVeic));
    add(dv_VIN, QStringLiteral("VIN (CHASSI): "), VinToDescStr(v.VIN));
    add(dv_condVeic, QStringLiteral("CONDIÇÃO DO VEÍCULO: "), CondicaoVeiculoToDescStr(v.condVeic));
    add(dv_cMod, QStringLiteral("CÓDIGO MARCA MODELO: "), v.cMod);
    add(dv_cCorDENATRAN, QStringLiteral("CÓDIGO COR DENATRAN: "), CorDenatranToDescStr(v.cCorDENATRAN));
    add(dv_lota, QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: "), QString::number(v.lota));
    add(dv_tpRest, QStringLiteral("RESTRIÇÃO: "), RestricaoVeiculoToDescStr(v.tpRest));
    return r;
}

QString TDoxNFeDANFEClass::ObterDetalhamentoMedicamento(const TNFe& nfe, int indice) const
{
    if (indice < 0 || indice >= nfe.Det.Count() || nfe.Det[indice].Prod.med.Count() == 0) return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    const TMedCollection& meds = nfe.Det[indice].Prod.med;
    for (int i = 0; i < meds.Count(); ++i) {
        const TMedCollectionItem& m = meds[i];
        // From layout 4.00 on, batch and dates travel in the separate tracking group, printed by
        // ObterDetalhamentoRastro, so only the ANVISA registration remains here, whatever the
        // DetMedicamentos bits say.
        if (nfe.infNFe.Versao >= 4.0) {
            r += QStringLiteral("Registro ANVISA ") + m.cProdANVISA + sep;
        } else {
            if ((DetMedicamentos & dm_nLote) && !m.nLote.isEmpty()) r += QStringLiteral("LOTE: ") + m.nLote + sep;
            if ((DetMedicamentos & dm_qLote) && !m.qLote.EhZero())
                r += QStringLiteral("QTD: ") + FormatarComMascara(m.qLote.ParaDouble(), QStringLiteral(",0.000")) + sep;
            // These dates use the short format of the default locale, unlike those of the tracking
            // group, which have the fixed pattern of FormatarData.
            if ((DetMedicamentos & dm_dFab) && m.dFab.isValid())
                r += QStringLiteral("FAB: ") + QLocale().toString(m.dFab, QLocale::ShortFormat) + sep;
            if ((DetMedicamentos & dm_dVal) && m.dVal.isValid())
                r += QStringLiteral("VAL: ") + QLocale().toString(m.dVal, QLocale::ShortFormat) + sep;
        }
        // The maximum consumer price is independent of the layout version, and zero means it was
        // not informed.
        if ((DetMedicamentos & dm_vPMC) && m.vPMC > Currency())
            r += QStringLiteral("PMC: R$") + FormatarMoeda(m.vPMC) + sep;
    }
    return r;
}

QString TDoxNFeDANFEClass::ObterDetalhamentoRastro(const TNFe& nfe, int indice) const
{
    // Testing for no selected field up front avoids returning a lone separator.
    if (DetRastros == 0 || indice < 0 || indice >= nfe.Det.Count() || nfe.Det[indice].Prod.rastro.Count() == 0)
        return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    const TRastroCollection& rastros = nfe.Det[indice].Prod.rastro;
    for (int i = 0; i < rastros.Count(); ++i) {
        const TRastroCollectionItem& x = rastros[i];
        if ((DetRastros & dr_nLote) && !x.nLote.isEmpty()) r += QStringLiteral("LOTE: ") + x.nLote + sep;
        if ((DetRastros & dr_qLote) && !x.qLote.EhZero())
            r += QStringLiteral("QTD: ") + FormatarComMascara(x.qLote.ParaDouble(), QStringLiteral(",0.000")) + sep;
        if ((DetRastros & dr_dFab) && x.dFab.isValid()) r += QStringLiteral("FAB: ") + FormatarData(x.dFab) + sep;
        if ((DetRastros & dr_dVal) && x.dVal.isValid()) r += QStringLiteral("VAL: ") + FormatarData(x.dVal) + sep;
        if ((DetRastros & dr_cAgreg) && !x.cAgreg.isEmpty()) r += QStringLiteral("C.AGREGAÇÃO: ") + x.cAgreg + sep;
    }
    return r;
}

// Prints the selected fields of each weapon of the item. Unlike the batch details, a selected
// field prints its label even when its value is empty.
QString TDoxNFeDANFEClass::ObterDetalhamentoArma(const TNFe& nfe, int indice) const
{
    if (indice < 0 || indice >= nfe.Det.Count() || nfe.Det[indice].Prod.arma.Count() == 0) return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    const TArmaCollection& armas = nfe.Det[indice].Prod.arma;
    for (int i = 0; i < armas.Count(); ++i) {
        const TArmaCollectionItem& a = armas[i];
        if (DetArmamentos & da_tpArma) r += QStringLiteral("TIPO DE ARMA: ") + TipoArmaToDescStr(a.tpArma) + sep;
        if (DetArmamentos & da_nSerie) r += QStringLiteral("No. SÉRIE ARMA: ") + a.nSerie + sep;
        if (DetArmamentos & da_nCano) r += QStringLiteral("No. SÉRIE CANO: ") + a.nCano + sep;
        if (DetArmamentos & da_descr) r += QStringLiteral("DESCRIÇÃO ARMA: ") + a.descr + sep;
    }
    return r;
}

QString TDoxNFeDANFEClass::ObterDetalhamentoCombustivel(const TNFe& nfe, int indice) const
{
    if (indice < 0 || indice >= nfe.Det.Count()) return {};
    const TComb& c = nfe.Det[indice].Prod.comb;
    // An ANP product code of zero or less means the item is not fuel.
    if (c.cProdANP <= 0) return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    // Builds the mask with the requested number of decimals: 4 gives ",0.0000".
    auto casas = [](const Currency& v, int n) {
        return FormatarComMascara(v.ParaDouble(), QStringLiteral(",0.") + QString(n, QLatin1Char('0')));
    };
    if (DetCombustiveis & dc_cProdANP) r += QStringLiteral("CÓD. PRODUTO ANP: ") + QString::number(c.cProdANP) + sep;
    if ((DetCombustiveis & dc_CODIF) && !c.CODIF.isEmpty()) r += QStringLiteral("AUTORIZAÇÃO/CODIF: ") + c.CODIF + sep;
    if ((DetCombustiveis & dc_qTemp) && c.qTemp > Currency())
        r += QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: ") + casas(c.qTemp, 4) + sep;
    if (DetCombustiveis & dc_UFCons) r += QStringLiteral("UF DE CONSUMO: ") + c.UFCons + sep;
    // The CIDE lines depend on a positive taxable quantity as well as on their own bits, so an
    // item without CIDE shows none of them.
    if (c.CIDE.qBCProd > Currency()) {
        if (DetCombustiveis & dc_qBCProd) r += QStringLiteral("BASE DE CÁLCULO CIDE: ") + casas(c.CIDE.qBCProd, 4) + sep;
        if (DetCombustiveis & dc_vAliqProd) r += QStringLiteral("ALÍQUOTA CIDE: ") + casas(c.CIDE.vAliqProd, 4) + sep;
        if (DetCombustiveis & dc_vCIDE) r += QStringLiteral("VALOR CIDE: ") + FormatarMoeda(c.CIDE.vCIDE) + sep;
    }
    // The pump readings follow the presence of a nozzle number and not the DetCombustiveis bits.
    if (c.encerrante.nBico > 0) {
        r += QStringLiteral("ENCERRANTE") + sep;
        r += QStringLiteral("BICO: ") + QString::number(c.encerrante.nBico) + sep;
        r += QStringLiteral("BOMBA: ") + QString::number(c.encerrante.nBomba) + sep;
        r += QStringLiteral("TANQUE: ") + QString::number(c.encerrante.nTanque) + sep;
        r += QStringLiteral("NO INÍCIO: ") + casas(c.encerrante.vEncIni, 3) + sep;
        r += QStringLiteral("NO FINAL: ") + casas(c.encerrante.vEncFin, 3) + sep;
    }
    return r;
}

// Returns the discount as an amount or as a percentage of the gross value, according to the
// option. Two units at 30 with a discount of 6 give 6 or 10. In percentage mode, any factor that
// is not positive gives zero, which also prevents dividing by zero.
double TDoxNFeDANFEClass::CalcularValorDesconto(double quantidade, double valorUnitario, double desconto) const
{
    if (!ImprimeDescPorPercentual) return desconto;
    if (quantidade > 0 && valorUnitario > 0 && desconto > 0) return desconto * 100 / (quantidade * valorUnitario);
    return 0;
}

QString TDoxNFeDANFEClass::ObterDocumentosReferenciados(const TNFe& nfe) const
{
    if (!ExibeDadosDocReferenciados || nfe.Ide.NFref.Count() == 0) return {};
    QString r;
    // Adds one reference to the text, writing the label only if it is not there yet: two NF-e
    // references give "NFe Ref.:(a), (b)".
    auto add = [&r](const QString& rotulo, const QString& valor) {
        if (r.isEmpty()) r = rotulo + QLatin1Char('(') + valor + QLatin1Char(')');
        else if (r.contains(rotulo)) r += QStringLiteral(", (") + valor + QLatin1Char(')');
        else r += QStringLiteral(", ") + rotulo + QLatin1Char('(') + valor + QLatin1Char(')');
    };
    for (int i = 0; i < nfe.Ide.NFref.Count(); ++i) {
        const TNFrefCollectionItem& ref = nfe.Ide.NFref[i];
        if (!ref.refNFe.isEmpty()) {
            // In an access key the model follows the state code (2 digits), year and month (4) and
            // CNPJ (14), hence position 20 counting from zero.
            const QString modelo = ref.refNFe.mid(20, 2);
            const QString rotulo = modelo == QLatin1String("59")   ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == QLatin1String("65") ? QStringLiteral("NFCe Ref.:")
                                                                   : QStringLiteral("NFe Ref.:");
            add(rotulo, FormatarChaveAcesso(ref.refNFe));
        }
        if (!ref.refCTe.isEmpty()) add(QStringLiteral("CTe Ref.:"), FormatarChaveAcesso(ref.refCTe));
        // One entry can fill any of these groups; each is tested by a field of its own, and the
        // empty ones are skipped.
        if (ref.RefECF.mod != TECFModRef::ecfModRefNenhum)
            add(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") + ECFModRefToStr(ref.RefECF.mod) +
                                                 QStringLiteral(" ECF: ") + ref.RefECF.nECF +
                                                 QStringLiteral(" COO: ") + ref.RefECF.nCOO);
        if (!ref.RefNF.CNPJ.isEmpty())
            add(QStringLiteral("NF Ref.:"), QStringLiteral("série: ") + QString::number(ref.RefNF.serie) +
                                                QStringLiteral(" número: ") + QString::number(ref.RefNF.nNF) +
                                                QStringLiteral(" emit: ") + FormatarCNPJ(ref.RefNF.CNPJ) +
                                                QStringLiteral(" modelo: ") + QString::number(ref.RefNF.mod));
        if (ref.RefNFP.nNF != 0)
            add(QStringLiteral("NFP Ref.:"), QStringLiteral("série: ") + QString::number(ref.RefNFP.serie) +
                                                 QStringLiteral(" número: ") + QString::number(ref.RefNFP.nNF) +
                                                 QStringLiteral(" modelo: ") + ref.RefNFP.mod +
                                                 QStringLiteral(" emit: ") + FormatarCNPJouCPF(ref.RefNFP.CNPJCPF) +
                                                 QStringLiteral(" IE: ") + ref.RefNFP.IE + QStringLiteral(" UF: ") +
                                                 CodigoIBGEParaUF(ref.RefNFP.cUF));
    }
    if (!r.isEmpty()) r += SeparadorDetalhamentos();
    return r;
}

// Normal issue has no notice, DPEC shows its start and reason, and every other issue type gets the
// general contingency sentence. The lines end with the mark, which ObterDadosAdicionais converts.
QString TDoxNFeDANFEClass::ObterTextoContingencia(const TNFe& nfe) const
{
    const QString marca = QuebraDeLinha();
    switch (nfe.Ide.tpEmis) {
    case TDoxTipoEmissao::teNormal: return {};
    case TDoxTipoEmissao::teDPEC: {
        // A missing start date or reason becomes a single space, so the label still prints with a
        // blank beside it.
        const QString inicio =
            nfe.Ide.dhCont.isValid() ? QLocale().toString(nfe.Ide.dhCont, QLocale::ShortFormat) : QStringLiteral(" ");
        const QString motivo = nfe.Ide.xJust.isEmpty() ? QStringLiteral(" ") : nfe.Ide.xJust;
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO "
                              "BRASIL") +
               marca + QStringLiteral("DATA/HORA INÍCIO: ") + inicio + marca + QStringLiteral("MOTIVO CONTINGÊNCIA: ") +
               motivo + marca;
    }
    default:
        return QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + marca;
    }
}

// Share of taxes for the whole note: 50 of tax on a base of 200 gives 25. A base that is not
// positive gives zero, and the custom mode returns the stored percentage without looking at the
// amounts.
double TDoxNFeDANFEClass::CalcularPercentualTributos(double tributos, double valorProdutos, double valorNota) const
{
    switch (m_tributosPercentual) {
    case TpcnPercentualTributos::ptValorProdutos: return valorProdutos > 0 ? tributos * 100 / valorProdutos : 0;
    case TpcnPercentualTributos::ptValorNF: return valorNota > 0 ? tributos * 100 / valorNota : 0;
    case TpcnPercentualTributos::ptPersonalizado: return m_percentualPersonalizado;
    }
    return 0;
}

QString TDoxNFeDANFEClass::ObterProtocoloContingencia(const TNFe& nfe) const
{
    const bool contingencia =
        nfe.Ide.tpEmis == TDoxTipoEmissao::teContingencia || nfe.Ide.tpEmis == TDoxTipoEmissao::teFSDA;
    // Status 100 is the NF-e code for an authorized note; in these two contingency types the
    // protocol is printed only once that authorization has been received.
    if (!contingencia || nfe.procNFe.cStat != 100) return {};
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + nfe.procNFe.nProt + QLatin1Char(' ') +
           FormatarDataHora(nfe.procNFe.dhRecbto) + QuebraDeLinha();
}

QString TDoxNFeDANFEClass::ObterInscricaoSuframa(const TNFe& nfe) const
{
    if (nfe.Dest.ISUF.isEmpty() || !ExibeDadosInscricaoSuframa) return {};
    return QStringLiteral("INSCRIÇÃO SUFRAMA: ") + nfe.Dest.ISUF + QuebraDeLinha();
}

QString TDoxNFeDANFEClass::ObterPagamentos(const TNFe& nfe) const
{
    // Payments appear among the additional data only when the option points there.
    if (ExibeCampoDePagamento != TpcnInformacoesDePagamento::eipAdicionais || nfe.pag.Count() == 0) return {};
    QString r;
    for (int i = 0; i < nfe.pag.Count(); ++i) {
        // The first payment opens the parenthesis that the return closes: two of them give
        // "Pagamento(s): (A R$10,00, B R$5,00)" plus the separator.
        r += i == 0 ? QStringLiteral("Pagamento(s): (") : QStringLiteral(", ");
        r += tPagToDescStr(nfe.pag[i].tPag, nfe.pag[i].xPag) + QStringLiteral(" R$") + FormatarMoeda(nfe.pag[i].vPag);
    }
    return r + QLatin1Char(')') + SeparadorDetalhamentos();
}

QString TDoxNFeDANFEClass::ObterDadosAdicionais(const TNFe& nfe) const
{
    // The order of the calls is the print order. The pieces carry their own endings, so a block
    // that returns empty leaves no gap.
    QString r = ObterProtocoloContingencia(nfe) + ObterInscricaoSuframa(nfe) + ObterPagamentos(nfe) +
                ObterDocumentosReferenciados(nfe) + ObterInformacoesComplementares(nfe) + ObterObservacoesFisco(nfe) +
                ObterProcessosReferenciados(nfe) + ObterObservacoesContribuinte(nfe) + ObterInformacoesFisco(nfe) +
                ObterTextoContingencia(nfe);
    const QString marca = QuebraDeLinha();
    // Done last and over the whole text, so marks typed inside the note's own fields also become
    // line breaks. An empty mark is skipped because replacing it would put a break between all the
    // characters.
    if (!marca.isEmpty()) r.replace(marca, kCRLF);
    return r;
}

bool TDoxNFeDANFEClass::ExibirDescAcrescItem(const Currency& valor) const
{
    switch (ImprimeDescAcrescItem) {
    case TpcnImprimeDescAcrescItem::idaiSempre: return true;
    case TpcnImprimeDescAcrescItem::idaiNunca: return false;
    // With this option the line is shown only for an amount above zero.
    case TpcnImprimeDescAcrescItem::idaiComValor: return valor > Currency();
    }
    return true;
}

// ---------------------------------------------------------------------------
// DANFCe

void TDoxNFeDANFCEClass::SetImprimeEmUmaLinha(bool v)
{
    // One-line and two-line printing exclude each other: turning one on turns the other off.
    // Turning one off leaves the other as it is, so both may be off.
    if (v == m_umaLinha) return;
    m_umaLinha = v;
    if (v) m_duasLinhas = false;
}

void TDoxNFeDANFCEClass::SetImprimeEmDuasLinhas(bool v)
{
    if (v == m_duasLinhas) return;
    m_duasLinhas = v;
    if (v) m_umaLinha = false;
}

// Joins the parts selected in the DescricaoPagamentos bits in a fixed order. With all three, type
// A, brand B and authorization 123 give "A B - Aut: 123".
QString TDoxNFeDANFCEClass::ObterDescricaoPagamento(const TpagCollectionItem& pagamento) const
{
    QString r;
    if (DescricaoPagamentos & uint8_t(TDescricaoPagamento::icaTipo))
        r += tPagToDescStr(pagamento.tPag, pagamento.xPag) + QLatin1Char(' ');
    if (DescricaoPagamentos & uint8_t(TDescricaoPagamento::icaBandeira)) {
        // Brand values past tBand27 print no name, but the space that follows is added anyway.
        if (pagamento.tBand <= TtBand::tBand27) r += tBandToDescStr(pagamento.tBand);
        r += QLatin1Char(' ');
    }
    // The authorization label is left out when there is no code, as can happen with payments not
    // made by card.
    if ((DescricaoPagamentos & uint8_t(TDescricaoPagamento::icaAutorizacao)) && !pagamento.cAut.isEmpty())
        r += QStringLiteral("- Aut: ") + pagamento.cAut;
    return r;
}
