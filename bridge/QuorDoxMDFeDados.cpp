/*
 * Checks a stored MDF-e against the layout rules and turns the same row, with its child tables,
 * into the engine's document. ValidaMDFe collects the broken rules as message lines; MontaMDFe
 * copies the values across and reports nothing, so it counts on the checks having passed first,
 * the order TransmiteMDFe follows. Each of them reads the child tables again through LeTudo, so
 * the two share helpers but no loaded data. The cleaning helpers are largely common to both sides,
 * so what is measured in the check is what goes into the XML. Signing, schema validation and
 * sending are left to the caller.
 */
#include "bridge/QuorDoxMDFe.h"

#include "data/QuorCore.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxNF.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/model.mdf_desc_doc.h"
#include "issuing/mdfe/model.mdf_filhos.h"
#include "platform/EstadosBR.h"
#include "data/QuorConfigPapel.h"

#include <QStandardItemModel>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");

using TLinhas = std::vector<QVariantMap>;

// As linhas de um conjunto de dados lido por um modelo filho, pelo nome da coluna.
TLinhas Linhas(const QStandardItemModel& dados)
{
    TLinhas r;
    // Column names become upper case because Texto and Inteiro look values up with upper-case
    // literals and QVariantMap keys are case-sensitive. Without this, a column returned as "cpf"
    // would read as blank. If two columns share a name, the later one wins.
    QStringList campos;
    for (int c = 0; c < dados.columnCount(); ++c)
        campos << dados.headerData(c, Qt::Horizontal).toString().toUpper();
    for (int l = 0; l < dados.rowCount(); ++l) {
        QVariantMap linha;
        for (int c = 0; c < campos.size(); ++c) linha.insert(campos[c], dados.index(l, c).data(Qt::EditRole));
        r.push_back(linha);
    }
    return r;
}

// The modelo fills a local item model and the rows are copied into maps, so the result outlives
// it. The id is that of the parent row: the manifest for most tables, but the unloading or the
// insurance for their own children.
template <typename Modelo>
TLinhas LeFilhos(const std::shared_ptr<Modelo>& modelo, int id)
{
    QStandardItemModel dados;
    modelo->get(dados, id);
    return Linhas(dados);
}

// A column that is missing from the row gives an empty string, just like a blank one, so a
// mistyped name raises no error and shows up as "not informed".
QString Texto(const QVariantMap& l, const char* campo)
{
    return l.value(QLatin1String(campo)).toString();
}

// Missing, blank and non-numeric values all give 0. A rule such as "TARA < 1" therefore catches
// them, while one that accepts 0, such as the TPCAR range, lets them through.
int Inteiro(const QVariantMap& l, const char* campo)
{
    return l.value(QLatin1String(campo)).toInt();
}

// Upper-casing comes before the lookup, so "sp" is accepted as SP; MontaMDFe applies the same
// cleaning to the trip, route and vehicle UFs it writes.
bool UFValida(const QString& uf)
{
    return UFParaCodigoIBGE(AparaControles(uf).toUpper()) > 0;
}

QString Digitos(const QString& s)
{
    return Tools->SoNumeros(s, true);
}

// Os filhos do manifesto lidos de uma vez.
struct TFilhosMDF {
    // The two nested lists below run parallel to descargas and seguros: docs[i] belongs to
    // descargas[i] and averbs[i] to seguros[i]. Sorting or filtering one list without its partner
    // would attach documents to the wrong municipality, or index past the end.
    TLinhas carrega, percurso, condutores, reboques, descargas, seguros;
    std::vector<TLinhas> docs;   // por descarga
    std::vector<TLinhas> averbs; // por seguro
};

// Makes six reads plus one per unloading and one per insurance: 3 unloadings and 2 insurances take
// 11. Changes made between reads are not noticed here; TransmiteMDFe takes the row version before
// reading and hands it over when it registers the sending.
TFilhosMDF LeTudo(int id)
{
    TFilhosMDF f;
    f.carrega = LeFilhos(NovoMDFCarregaModel(), id);
    f.percurso = LeFilhos(NovoMDFPercursoModel(), id);
    f.condutores = LeFilhos(NovoMDFCondutorModel(), id);
    f.reboques = LeFilhos(NovoMDFReboqueModel(), id);
    f.descargas = LeFilhos(NovoMDFDescargaModel(), id);
    f.seguros = LeFilhos(NovoMDFSeguroModel(), id);
    // One model object serves all the unloadings; LeFilhos gives it a fresh item model on each
    // call, so rows of one unloading do not pile up in the next.
    auto docs = NovoMDFDescDocModel();
    for (const QVariantMap& d : f.descargas) f.docs.push_back(LeFilhos(docs, Inteiro(d, "ID")));
    auto averbs = NovoMDFSeguroAverbModel();
    for (const QVariantMap& s : f.seguros) f.averbs.push_back(LeFilhos(averbs, Inteiro(s, "ID")));
    return f;
}

// Appends to the caller's list instead of returning a verdict, so code and name can both be
// reported for one municipality. The range is a seven-digit test only: 3550308 passes and 355030
// does not. Whether the code exists or matches the name is not examined.
void ValidaMunicipio(QStringList& linhas, const QString& rotulo, int codigo, const QString& nome)
{
    if (codigo < 1000000 || codigo > 9999999)
        linhas << QStringLiteral("- %1: código do IBGE do município não informado (são 7 dígitos).").arg(rotulo);
    if (AparaControles(nome).size() < 2)
        linhas << QStringLiteral("- %1: nome do município não informado.").arg(rotulo);
}

// Blank counts as valid because the field is optional. Text that is filled in but holds no digits
// gives a count of 0 and is refused.
bool RenavamInvalido(const QString& renavam)
{
    if (Tools->TextoVazio(renavam)) return false;
    const int n = int(Digitos(renavam).size());
    return n < 9 || n > 11;
}

} // namespace

QString LimpaTelefone(const QString& telefone)
{
    // A number outside the range is dropped whole, never cut. "(11) 98765-4321" has 11 digits and
    // stays; with +55 in front it has 13 and gives an empty string.
    const QString d = Digitos(telefone);
    return d.size() < 7 || d.size() > 12 ? QString() : d;
}

// Needs a non-null mdf, which TransmiteMDFe guarantees before calling. There is no early exit:
// each broken rule adds a line to the list and the checks go on, so a later check must tolerate
// values that an earlier one has already refused.
bool ValidaMDFe(const std::shared_ptr<IMDF>& mdf, QString& mensagem)
{
    // Configurações que a função lê (dados da empresa, emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
    mensagem.clear();
    const IMDF& m = *mdf;
    const TFilhosMDF f = LeTudo(m.GetID());
    TDoxTools dox;
    QStringList l;

    if (m.GetMODELO() != 58) l << QStringLiteral("- Só o MDF-e modelo 58 é transmitido.");
    if (m.GetSERIE() < 0 || m.GetSERIE() > 999) l << QStringLiteral("- Série fora da faixa do leiaute (0 a 999).");
    if (m.GetNMDF() < 1 || m.GetNMDF() > 999999999) l << QStringLiteral("- Número do MDF-e (nMDF) inválido.");
    // This check matters because MontaMDFe writes the road modal as a constant: without it, a
    // manifest stored with another modal would go out as a road one.
    if (m.GetMODAL() != 1) l << QStringLiteral("- Só o modal rodoviário é transmitido nesta versão.");
    if (m.GetTPEMIS() != 1)
        l << QStringLiteral("- Só a emissão normal (tpEmis = 1) é transmitida nesta versão — a contingência exige "
                            "data e justificativa, que não existem no cadastro.");
    const int tpEmit = m.GetTPEMIT();
    if (tpEmit < 1 || tpEmit > 3)
        l << QStringLiteral("- Tipo de emitente inválido (1 transportadora, 2 carga própria, 3 CT-e globalizado).");
    const bool producao = Config->GetNFAmbienteProducao();
    // The row stores 1 for production and 2 for homologation. MontaMDFe takes the environment from
    // the component settings and not from the row, so this comparison is where a mismatch between
    // the two comes to light.
    if (m.GetTPAMB() != (producao ? 1 : 2))
        l << QStringLiteral("- O MDF-e foi criado no outro ambiente (produção × homologação) e as Configurações "
                            "estão em ") +
                 (producao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO")) +
                 QStringLiteral(" — rejeição 252. Crie um MDF-e novo neste ambiente.");
    if (!UFValida(m.GetUFINI())) l << QStringLiteral("- UF de início da viagem não informada ou inválida.");
    if (!UFValida(m.GetUFFIM())) l << QStringLiteral("- UF de fim da viagem não informada ou inválida.");
    // Both sides are cleaned and upper-cased before comparing, so "sp" and "SP" count as the same
    // state.
    if (tpEmit == 3 && AparaControles(m.GetUFINI()).toUpper() != AparaControles(m.GetUFFIM()).toUpper())
        l << QStringLiteral("- No emitente de CT-e globalizado (tipo 3) a UF de início e a de fim têm de ser a "
                            "MESMA — rejeição 541.");

    if (f.carrega.empty()) l << QStringLiteral("- Nenhum município de carregamento (o leiaute exige pelo menos um).");
    if (f.carrega.size() > 50) l << QStringLiteral("- Municípios de carregamento acima do limite do leiaute (50).");
    for (size_t i = 0; i < f.carrega.size(); ++i)
        ValidaMunicipio(l, QStringLiteral("Carregamento %1").arg(i + 1), Inteiro(f.carrega[i], "CMUNCARREGA"),
                        Texto(f.carrega[i], "XMUNCARREGA"));
    if (f.percurso.size() > 25) l << QStringLiteral("- UFs de percurso acima do limite do leiaute (25).");
    for (size_t i = 0; i < f.percurso.size(); ++i)
        if (!UFValida(Texto(f.percurso[i], "UFPER"))) l << QStringLiteral("- Percurso %1: UF inválida.").arg(i + 1);

    // The plate is measured after LimpaPlaca, the same cleaning MontaMDFe applies. The else keeps
    // a blank plate from also being reported as having the wrong length.
    const QString placa = Tools->LimpaPlaca(m.GetVEIC_PLACA());
    if (placa.isEmpty()) l << QStringLiteral("- Veículo: placa não informada.");
    else if (placa.size() != 7)
        l << QStringLiteral("- Veículo: placa inválida. São 7 caracteres — ABC1234 ou ABC1D23 (Mercosul).");
    if (m.GetVEIC_TARA() < 1) l << QStringLiteral("- Veículo: tara não informada.");
    else if (m.GetVEIC_TARA() > 999999) l << QStringLiteral("- Veículo: tara acima do limite do leiaute (6 dígitos).");
    if (m.GetVEIC_CAP_KG() < 0 || m.GetVEIC_CAP_KG() > 999999)
        l << QStringLiteral("- Veículo: capacidade em KG fora da faixa do leiaute (6 dígitos).");
    if (m.GetVEIC_CAP_M3() < 0) l << QStringLiteral("- Veículo: capacidade em M³ inválida.");
    if (RenavamInvalido(m.GetVEIC_RENAVAM()))
        l << QStringLiteral("- Veículo: RENAVAM inválido — são de 9 a 11 dígitos, ou deixe em branco.");
    // Zero is refused here, although the bodywork type just below accepts it; a vehicle whose type
    // was never chosen must not reach the enum cast in MontaMDFe as 0.
    if (m.GetVEIC_TPROD() < 1 || m.GetVEIC_TPROD() > 6)
        l << QStringLiteral("- Veículo: tipo de rodado não informado (o MDF-e não aceita \"não aplicável\").");
    if (m.GetVEIC_TPCAR() < 0 || m.GetVEIC_TPCAR() > 5) l << QStringLiteral("- Veículo: tipo de carroceria inválido.");
    if (!Tools->TextoVazio(m.GetVEIC_UF()) && !UFValida(m.GetVEIC_UF())) l << QStringLiteral("- Veículo: UF inválida.");

    if (f.condutores.empty()) l << QStringLiteral("- Nenhum condutor informado (o leiaute exige pelo menos um).");
    if (f.condutores.size() > 10) l << QStringLiteral("- Condutores acima do limite do leiaute (10).");
    for (size_t i = 0; i < f.condutores.size(); ++i) {
        if (AparaControles(Texto(f.condutores[i], "XNOME")).size() < 2)
            l << QStringLiteral("- Condutor %1: nome com menos de 2 caracteres.").arg(i + 1);
        if (Tools->LimpaDoc(Texto(f.condutores[i], "CPF")).size() != 11)
            l << QStringLiteral("- Condutor %1: CPF inválido (são 11 dígitos).").arg(i + 1);
    }
    if (f.reboques.size() > 3) l << QStringLiteral("- Reboques acima do limite do leiaute (3).");
    for (size_t i = 0; i < f.reboques.size(); ++i) {
        const QVariantMap& r = f.reboques[i];
        if (Tools->LimpaPlaca(Texto(r, "PLACA")).size() != 7)
            l << QStringLiteral("- Reboque %1: placa inválida (são 7 caracteres).").arg(i + 1);
        if (Inteiro(r, "TARA") < 1) l << QStringLiteral("- Reboque %1: tara não informada.").arg(i + 1);
        if (RenavamInvalido(Texto(r, "RENAVAM")))
            l << QStringLiteral("- Reboque %1: RENAVAM inválido (de 9 a 11 dígitos).").arg(i + 1);
        if (Inteiro(r, "TPCAR") < 0 || Inteiro(r, "TPCAR") > 5)
            l << QStringLiteral("- Reboque %1: tipo de carroceria inválido.").arg(i + 1);
    }

    if (f.descargas.empty()) l << QStringLiteral("- Nenhum município de descarga (o leiaute exige pelo menos um).");
    if (f.descargas.size() > 1000) l << QStringLiteral("- Municípios de descarga acima do limite do leiaute (1000).");
    for (size_t i = 0; i < f.descargas.size(); ++i) {
        const QVariantMap& d = f.descargas[i];
        const QString rotulo = QStringLiteral("Descarga %1").arg(i + 1);
        ValidaMunicipio(l, rotulo, Inteiro(d, "CMUNDESCARGA"), Texto(d, "XMUNDESCARGA"));
        // Uses the count held in the unloading row, not the size of f.docs[i], which is read
        // separately. Documents that were read are still checked one by one below.
        if (Inteiro(d, "QTDE_DOC") == 0)
            l << QStringLiteral("- %1 (%2): nenhum documento lançado.")
                 .arg(rotulo, AparaControles(Texto(d, "XMUNDESCARGA")));
        for (size_t j = 0; j < f.docs[i].size(); ++j) {
            const QString chave = dox.ExtraiChave(Texto(f.docs[i][j], "CHAVE"));
            if (!dox.ValidaChave(chave, false)) {
                l << QStringLiteral("- %1, documento %2: chave de acesso inválida.").arg(rotulo).arg(j + 1);
                // The model digits of an invalid key mean nothing, so the next comparison is
                // skipped and the document yields one message instead of two.
                continue;
            }
            // mid counts from zero, so mid(20, 2) is positions 21-22. MontaMDFe picks the CT-e or
            // NF-e list by the MODELO column alone; a key carrying 55 in a row marked 57 would
            // otherwise be written as a CT-e.
            if (chave.mid(20, 2).toInt() != Inteiro(f.docs[i][j], "MODELO"))
                l << QStringLiteral("- %1, documento %2: o modelo gravado não é o das posições 21-22 da chave.")
                         .arg(rotulo)
                         .arg(j + 1);
        }
    }
    // The counts cover the whole manifest and come from the model, not from the rows already
    // loaded. Type 1 refuses NF-e (55), types 2 and 3 refuse CT-e (57). An invalid type enters
    // neither branch, having been reported above.
    auto docs = NovoMDFDescDocModel();
    if (tpEmit == 1) {
        const int n = docs->contaPorModelo(m.GetID(), 55);
        if (n > 0)
            l << QStringLiteral("- Tipo de emitente 1 (transportadora) não aceita NF-e, e há %1 chave(s) de NF-e "
                                "lançada(s) — rejeição 638.")
                     .arg(n);
    } else if (tpEmit == 2 || tpEmit == 3) {
        const int n = docs->contaPorModelo(m.GetID(), 57);
        if (n > 0 && tpEmit == 2)
            l << QStringLiteral("- Tipo de emitente 2 (carga própria) não aceita CT-e, e há %1 chave(s) de CT-e "
                                "lançada(s) — rejeição 639.")
                     .arg(n);
        if (n > 0 && tpEmit == 3)
            l << QStringLiteral("- Tipo de emitente 3 (CT-e globalizado) não aceita CT-e, e há %1 chave(s) de CT-e "
                                "lançada(s) — rejeição 540.")
                     .arg(n);
    }

    for (size_t i = 0; i < f.seguros.size(); ++i) {
        const QVariantMap& s = f.seguros[i];
        const int n = int(i + 1);
        // A CNPJ counts as present only with 14 characters after cleaning. For carga própria, a
        // name with a 13-character CNPJ is therefore treated as a name alone and reported by the
        // unequal test, while leaving both out passes.
        const bool comNome = !Tools->TextoVazio(Texto(s, "XSEG"));
        const bool comCNPJ = Tools->LimpaDoc(Texto(s, "CNPJ_SEGURADORA")).size() == 14;
        if (tpEmit == 1 || tpEmit == 3) {
            if (!comNome)
                l << QStringLiteral("- Seguro %1: o nome da seguradora é obrigatório neste tipo de emitente.").arg(n);
            if (!comCNPJ)
                l << QStringLiteral("- Seguro %1: o CNPJ da seguradora é obrigatório neste tipo de emitente.").arg(n);
        } else if (comNome != comCNPJ) {
            l << QStringLiteral("- Seguro %1: informe o nome E o CNPJ da seguradora, ou nenhum dos dois — com só um "
                                "deles a seguradora some do XML sem aviso.")
                     .arg(n);
        }
        const int resp = Inteiro(s, "RESPSEG");
        if (resp != 1 && resp != 2)
            l << QStringLiteral("- Seguro %1: responsável pelo seguro inválido (1 emitente, 2 contratante).").arg(n);
        // The document is demanded only when the contratante is responsible (2). With 1 its length
        // is not checked, though MontaMDFe still copies whatever the column holds.
        const qsizetype doc = Tools->LimpaDoc(Texto(s, "CNPJCPF_RESP")).size();
        if (resp == 2 && doc != 11 && doc != 14)
            l << QStringLiteral("- Seguro %1: informe o CPF/CNPJ do contratante responsável.").arg(n);
        if (Tools->TextoVazio(Texto(s, "NAPOL")))
            l << QStringLiteral("- Seguro %1: número da apólice não informado.").arg(n);
    }

    // Narrower than the guard in MontaMDFe, which accepts 0 to 5 for the cast; this is the check
    // that holds the unit to the two values the MDF-e allows.
    if (m.GetCUNID() < 1 || m.GetCUNID() > 2)
        l << QStringLiteral("- Unidade de medida da carga inválida: o MDF-e só aceita KG e TON (o XSD enumera 01 e "
                            "02).");
    // Currency() is zero, so the negated comparison refuses negative amounts as well as zero.
    if (!(m.GetQCARGA() > Currency())) l << QStringLiteral("- Quantidade total da carga não informada.");
    if (!(m.GetVCARGA() > Currency())) l << QStringLiteral("- Valor total da carga não informado.");
    if (!Tools->TextoVazio(m.GetRNTRC()) && Digitos(m.GetRNTRC()).size() != 8)
        l << QStringLiteral("- RNTRC inválido: são 8 dígitos, ou deixe em branco.");
    // The responsible's document is examined only when a CIOT was typed; a document without a CIOT
    // raises no message, and MontaMDFe then leaves the group out.
    if (!Tools->TextoVazio(m.GetCIOT())) {
        if (Digitos(m.GetCIOT()).size() != 12) l << QStringLiteral("- CIOT inválido: são 12 dígitos, ou deixe em branco.");
        const qsizetype doc = Tools->LimpaDoc(m.GetCIOT_CNPJCPF()).size();
        if (doc != 11 && doc != 14)
            l << QStringLiteral("- CIOT informado sem o CPF/CNPJ do responsável — o leiaute exige os dois juntos.");
    }

    if (Tools->TextoVazio(Config->GetCNPJ()) && Tools->TextoVazio(Config->GetCPF()))
        l << QStringLiteral("- CNPJ (ou CPF) da empresa não preenchido em Configurações.");
    if (Tools->TextoVazio(Config->GetIE()))
        l << QStringLiteral("- Inscrição estadual da empresa não preenchida em Configurações.");
    if (Tools->TextoVazio(Config->GetRazao()))
        l << QStringLiteral("- Razão social da empresa não preenchida em Configurações.");
    if (Tools->TextoVazio(Config->GetLogradouro()))
        l << QStringLiteral("- Logradouro da empresa não preenchido em Configurações.");
    if (Tools->TextoVazio(Config->GetNumero()))
        l << QStringLiteral("- Número do endereço da empresa não preenchido em Configurações.");
    if (Tools->TextoVazio(Config->GetBairro())) l << QStringLiteral("- Bairro da empresa não preenchido em Configurações.");
    if (Tools->TextoVazio(Config->GetMunicipios()))
        l << QStringLiteral("- Município da empresa não preenchido em Configurações.");
    if (Tools->TextoVazio(Config->GetUF())) l << QStringLiteral("- UF da empresa não preenchida em Configurações.");
    // The CEP is a number, so a leading zero is lost: 01310-100 is held as 1310100. That is why
    // the lower limit has seven digits and not eight.
    if (Config->GetCEP() < 1000000 || Config->GetCEP() > 99999999)
        l << QStringLiteral("- CEP da empresa não preenchido em Configurações.");
    // The first two digits of a municipality code are the state's code: 3550308 / 100000 gives 35,
    // which is SP. The comparison runs only when the code has seven digits and the UF is valid, so
    // neither problem is reported twice.
    const int cMun = Config->GetCodMunic();
    if (cMun < 1000000 || cMun > 9999999)
        l << QStringLiteral("- Código IBGE do município da empresa não preenchido em Configurações.");
    else if (UFValida(Config->GetUF()) && cMun / 100000 != UFParaCodigoIBGE(AparaControles(Config->GetUF()).toUpper()))
        l << QStringLiteral("- O código IBGE do município da empresa não é da UF informada em Configurações — "
                            "rejeição 226.");

    // The list is the verdict: a new rule only has to append its line above this point. On success
    // mensagem stays empty, as cleared at the start.
    if (l.isEmpty()) return true;
    mensagem = QStringLiteral("O MDF-e não pode ser transmitido:") + CRLF + CRLF + l.join(CRLF) + CRLF;
    return false;
}

namespace {

// Código numérico da chave: o da chave já gravada deste MDF-e (mesmo modelo,
// série e número), para que o XML assinado de novo dê a mesma chave; senão o
// sorteado quando o manifesto nasceu; sem nenhum dos dois (manifesto gravado
// antes do sorteio), um sorteado agora, e nunca tirado do número (o que
// deixaria a chave previsível).
int CodigoNumericoMDFe(const IMDF& m)
{
    const QString chave = Tools->LimpaDoc(m.GetCHAVE());
    // The length is tested first, so a blank or partial key moves on to the stored code. Counting
    // from zero, the key holds the model at 20-21, the series at 22-24, the number at 25-33 and
    // the numeric code at 35-42. A key left from another number or series must not lend its code
    // to this manifest.
    if (chave.size() == 44 && chave.mid(20, 2).toInt() == m.GetMODELO() && chave.mid(22, 3).toInt() == m.GetSERIE() &&
        chave.mid(25, 9).toInt() == m.GetNMDF()) {
        const int codigo = chave.mid(35, 8).toInt();
        // A code of zero, which toInt also returns for non-digits, is not reused.
        if (codigo > 0) return codigo;
    }
    // The code must fit the key's eight digits and differ from the manifest number, since a code
    // equal to the number could be guessed from it.
    if (m.GetCMDF() > 0 && m.GetCMDF() <= 99999999 && m.GetCMDF() != m.GetNMDF()) return m.GetCMDF();
    // The drawn code is not written to the row here. It stays fixed because TransmiteMDFe records
    // the signed XML before sending, and a resend loads that text instead of building the document
    // again.
    return CodigoNumericoSorteado(m.GetNMDF());
}

} // namespace

// Adds one manifest and fills it through references into the component, so nothing is returned.
// TransmiteMDFe reads it back with Items(0), which requires a component that held no manifest
// before this call.
void MontaMDFe(mdfe::TDoxMDFe& componente, const std::shared_ptr<IMDF>& mdf, const QDateTime& emissao)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    const IMDF& m = *mdf;
    const TFilhosMDF f = LeTudo(m.GetID());
    TDoxTools dox;
    mdfe::TManifesto& manifesto = componente.Manifestos().Add();
    mdfe::TMDFe& d = manifesto.MDFe;
    const mdfe::TConfiguracoesMDFe& conf = componente.Configuracoes();

    mdfe::TIde& ide = d.ide;
    ide.cUF = UFParaCodigoIBGE(Config->GetUF());
    ide.mod = QString::number(m.GetMODELO());
    ide.serie = m.GetSERIE();
    ide.nMDF = m.GetNMDF();
    ide.cMDF = CodigoNumericoMDFe(m);
    ide.dhEmi = emissao;
    ide.verProc = QStringLiteral("Velmarde ") + Tools->VersaoSistema();
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    // Environment and emission type come from the component, not from the row, so they agree with
    // the settings the component transmits under.
    ide.tpAmb = conf.WebServices().Ambiente();
    ide.tpEmis = conf.Geral().FormaEmissao();
    // Filled by the text-to-enum converters here and in the insurance loop. ValidaMDFe has already
    // limited the emitter type to 1-3 and RESPSEG to 1 or 2.
    bool ok = false;
    ide.tpEmit = mdfe::StrToTpEmitente(ok, QString::number(m.GetTPEMIT()));
    ide.modal = mdfe::TModalMDFe::moRodoviario;
    ide.UFIni = AparaControles(m.GetUFINI()).toUpper();
    ide.UFFim = AparaControles(m.GetUFFIM()).toUpper();
    ide.dhIniViagem = m.GetDHINIVIAGEM();
    ide.indCanalVerde = TIndicador::tiNao;
    ide.indCarregaPosterior = TIndicador::tiNao;
    for (const QVariantMap& c : f.carrega) {
        auto& item = ide.infMunCarrega.New();
        item.cMunCarrega = Inteiro(c, "CMUNCARREGA");
        item.xMunCarrega = Texto(c, "XMUNCARREGA");
    }
    for (const QVariantMap& p : f.percurso) ide.infPercurso.New().UFPer = AparaControles(Texto(p, "UFPER")).toUpper();

    mdfe::Temit& e = d.Emit;
    // The CNPJ takes precedence when both are filled; the CPF serves only when the CNPJ is empty.
    e.CNPJCPF = Tools->LimpaDoc(Config->GetCNPJ().isEmpty() ? Config->GetCPF() : Config->GetCNPJ());
    e.IE = Digitos(Config->GetIE());
    e.xNome = Config->GetRazao();
    e.xFant = AparaControles(Config->GetFantasia());
    e.enderEmit.xLgr = Config->GetLogradouro();
    e.enderEmit.nro = Config->GetNumero();
    e.enderEmit.xCpl = Config->GetComplemento();
    e.enderEmit.xBairro = Config->GetBairro();
    e.enderEmit.cMun = Config->GetCodMunic();
    e.enderEmit.xMun = Config->GetMunicipios();
    e.enderEmit.CEP = Config->GetCEP();
    e.enderEmit.UF = Config->GetUF();
    // A phone of unusable length becomes blank instead of blocking the manifest; ValidaMDFe does
    // not mention it.
    e.enderEmit.fone = LimpaTelefone(Config->GetTelefone());
    e.enderEmit.email = AparaControles(Config->GetEmail());

    // Responsável técnico: os dados de implantação (os mesmos da NF-e); sem
    // CNPJ o grupo não sai. O CSRT vem das configurações do componente.
    const QStringList respTec = RespTecConfigurado(nullptr);
    // The list order is CNPJ, contact, e-mail, phone. value() returns an empty string past the
    // end, so a short or empty list leaves the fields blank without an index error.
    d.infRespTec.CNPJ = Digitos(respTec.value(0));
    d.infRespTec.xContato = respTec.value(1);
    d.infRespTec.email = respTec.value(2);
    d.infRespTec.fone = Digitos(respTec.value(3));

    mdfe::Trodo& rodo = d.rodo;
    if (!Tools->TextoVazio(m.GetRNTRC())) rodo.infANTT.RNTRC = Digitos(m.GetRNTRC());
    // The group is created only with both parts, because the layout requires them together and an
    // entry made by New() would already be in the document.
    if (!Tools->TextoVazio(m.GetCIOT()) && !Tools->TextoVazio(m.GetCIOT_CNPJCPF())) {
        auto& ciot = rodo.infANTT.infCIOT.New();
        ciot.CIOT = Digitos(m.GetCIOT());
        ciot.CNPJCPF = Tools->LimpaDoc(m.GetCIOT_CNPJCPF());
    }
    mdfe::TveicTracao& v = rodo.veicTracao;
    v.cInt = AparaControles(m.GetVEIC_CINT());
    v.placa = Tools->LimpaPlaca(m.GetVEIC_PLACA());
    v.RENAVAM = Digitos(m.GetVEIC_RENAVAM());
    v.tara = m.GetVEIC_TARA();
    v.capKG = m.GetVEIC_CAP_KG();
    v.capM3 = m.GetVEIC_CAP_M3();
    const int tpRod = m.GetVEIC_TPROD();
    // The guard keeps a number outside the enum from being cast to it. Values in range are cast
    // directly, so the enumerators must stay in the order of the stored numbers. The same holds
    // for the bodywork types of vehicle and trailers.
    v.tpRod = tpRod < 0 || tpRod > 6 ? TTipoRodado::trOutros : TTipoRodado(tpRod);
    const int tpCar = m.GetVEIC_TPCAR();
    v.tpCar = tpCar < 0 || tpCar > 5 ? TTipoCarroceria::tcNaoAplicavel : TTipoCarroceria(tpCar);
    v.UF = AparaControles(m.GetVEIC_UF()).toUpper();
    for (const QVariantMap& c : f.condutores) {
        auto& cond = v.condutor.New();
        cond.xNome = Texto(c, "XNOME");
        cond.CPF = Tools->LimpaDoc(Texto(c, "CPF"));
    }
    for (const QVariantMap& r : f.reboques) {
        auto& reb = rodo.veicReboque.New();
        reb.cInt = AparaControles(Texto(r, "CINT"));
        reb.placa = Tools->LimpaPlaca(Texto(r, "PLACA"));
        reb.RENAVAM = Digitos(Texto(r, "RENAVAM"));
        reb.tara = Inteiro(r, "TARA");
        reb.capKG = Inteiro(r, "CAP_KG");
        reb.capM3 = Inteiro(r, "CAP_M3");
        const int car = Inteiro(r, "TPCAR");
        reb.tpCar = car < 0 || car > 5 ? TTipoCarroceria::tcNaoAplicavel : TTipoCarroceria(car);
        reb.UF = AparaControles(Texto(r, "UF")).toUpper();
    }

    // Counted while the lists are filled, so the totals match the documents actually written. Two
    // unloadings with 3 and 2 NF-e give qNFe 5 and qCTe 0. A row of any other model is neither
    // written nor counted.
    int qCTe = 0, qNFe = 0;
    for (size_t i = 0; i < f.descargas.size(); ++i) {
        auto& desc = d.infDoc.infMunDescarga.New();
        desc.cMunDescarga = Inteiro(f.descargas[i], "CMUNDESCARGA");
        desc.xMunDescarga = Texto(f.descargas[i], "XMUNDESCARGA");
        for (const QVariantMap& doc : f.docs[i]) {
            const QString chave = dox.ExtraiChave(Texto(doc, "CHAVE"));
            if (Inteiro(doc, "MODELO") == 57) {
                desc.infCTe.New().chCTe = chave;
                ++qCTe;
            } else if (Inteiro(doc, "MODELO") == 55) {
                desc.infNFe.New().chNFe = chave;
                ++qNFe;
            }
        }
    }

    for (size_t i = 0; i < f.seguros.size(); ++i) {
        const QVariantMap& s = f.seguros[i];
        auto& seg = d.seg.New();
        seg.respSeg = mdfe::StrToRspSegMDFe(ok, QString::number(Inteiro(s, "RESPSEG")));
        seg.CNPJCPF = Tools->LimpaDoc(Texto(s, "CNPJCPF_RESP"));
        seg.xSeg = AparaControles(Texto(s, "XSEG"));
        seg.CNPJ = Tools->LimpaDoc(Texto(s, "CNPJ_SEGURADORA"));
        seg.nApol = AparaControles(Texto(s, "NAPOL"));
        for (const QVariantMap& a : f.averbs[i]) seg.aver.New().nAver = AparaControles(Texto(a, "NAVER"));
    }

    // The other three totals are zero because the loop above creates only CT-e and NF-e entries.
    d.tot.qCTe = qCTe;
    d.tot.qNFe = qNFe;
    d.tot.qCT = 0;
    d.tot.qNF = 0;
    d.tot.qMDFe = 0;
    d.tot.vCarga = m.GetVCARGA();
    const int cUnid = m.GetCUNID();
    d.tot.cUnid = cUnid < 0 || cUnid > 5 ? TUnidMed::uKG : TUnidMed(cUnid);
    d.tot.qCarga = m.GetQCARGA();

    d.infAdic.infAdFisco = m.GetINFADFISCO();
    d.infAdic.infCpl = m.GetINFCPL();
}
