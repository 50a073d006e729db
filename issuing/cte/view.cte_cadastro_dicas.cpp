// Tela de edição do CT-e: a dica de cada campo, com a tag do leiaute que ele
// preenche e a regra dela.
#include "issuing/cte/view.cte_cadastro.h"

#include <QHash>
#include <QWidget>

namespace {

// Caminho da tag de cada participante: identificação e endereço, e a palavra da parte.
struct TCaminhoParte {
    // Goes in the middle of the widget's object name, like Rem in EditRemXNome. It has to match,
    // letter for letter, the infixo given to MontaParte, which builds the names in the same
    // pattern; with any difference the lookup finds nothing and the field is left without a hint.
    const char* Infixo;
    // Group of the participant's own data, put ahead of document, IE, names, phone and e-mail. The
    // remetente's phone shows as rem/fone because the field table marks phone and e-mail as
    // identification, not as address.
    const char* Ide;
    // Address group, shown on its own, without the identification group ahead of it: the
    // remetente's street reads enderReme/xLgr, not rem/enderReme/xLgr. The tag can't be derived
    // from the other fields (enderReme for Rem, but enderExped for Exp), so it is held in full.
    const char* Ender;
    // Ends the sentence after the fixed " do ", as in "logradouro do remetente", so it has to be a
    // masculine noun. Like the other three fields it is read with fromLatin1: an accented letter
    // typed in a UTF-8 source would show up as two wrong characters.
    const char* Palavra;
};

} // namespace

// Sets the tooltips in three passes: complete texts by field, then texts composed for each
// participant, then a few complete texts that replace composed ones. Widgets are reached by object
// name and not by member pointer, so the screen must already be built and attached to this view
// when this runs; a widget created later gets nothing from this call.
void TCTCadastroView::DefineHints()
{
    // Each pair is an object name and its finished text. The name is a plain string, so the
    // compiler can't check it against the widgets. The SUFRAMA fields of tomador and destinatario
    // are here, and not in the table by participant, because each one has a rule of its own. The
    // \r\n in the memo hints splits the tooltip into two lines. If a name were listed twice, the
    // later text would stay.
    const QList<std::pair<const char*, QString>> fixas = {
        {"EditNatOp", QStringLiteral("natOp - descricao da natureza da operacao (ex.: PRESTACAO DE SERVICO DE TRANSPORTE)")},
        {"EditSerie", QStringLiteral("serie - serie do CT-e (0 a 999)")},
        {"EditNCT", QStringLiteral("nCT - numero do CT-e (1 a 999999999)")},
        {"ComboBoxTpEmis", QStringLiteral("tpEmis - forma de emissao; 1 e normal, os demais sao contingencia")},
        {"ComboBoxTpCTe", QStringLiteral("tpCTe - 0 normal, 1 complemento, 2 anulacao, 3 substituto")},
        {"ComboBoxIndGlobalizado", QStringLiteral("indGlobalizado - 0 nao, 1 sim; so vai ao XML quando e SIM")},
        {"ComboBoxForPag", QStringLiteral("forPag - saiu do XML na versao 4.00; hoje so alimenta o DACTE impresso")},
        {"ComboBoxRetira", QStringLiteral("retira - o recebedor retira na filial; ATENCAO, o leiaute e invertido: 0 = Sim, 1 = Nao")},
        {"EditXDetRetira", QStringLiteral("xDetRetira - detalhes de como a carga e retirada")},
        {"ComboBoxMunEnvUF", QStringLiteral("UFEnv - UF de onde o CT-e e enviado")},
        {"ComboBoxMunEnvXMun", QStringLiteral("xMunEnv / cMunEnv - municipio de envio do CT-e")},
        {"ComboBoxMunIniUF", QStringLiteral("UFIni - UF do inicio da prestacao do servico")},
        {"ComboBoxMunIniXMun", QStringLiteral("xMunIni / cMunIni - municipio do inicio da prestacao")},
        {"ComboBoxMunFimUF", QStringLiteral("UFFim - UF do fim da prestacao do servico")},
        {"ComboBoxMunFimXMun", QStringLiteral("xMunFim / cMunFim - municipio do fim da prestacao")},
        {"EditXCaracAd", QStringLiteral("compl/xCaracAd - caracteristica adicional do transporte")},
        {"EditXCaracSer", QStringLiteral("compl/xCaracSer - caracteristica adicional do servico")},
        {"EditXEmi", QStringLiteral("compl/xEmi - funcionario que emitiu o CT-e")},
        {"EditOrigCalc", QStringLiteral("compl/origCalc - municipio de origem usado para calcular o frete")},
        {"EditDestCalc", QStringLiteral("compl/destCalc - municipio de destino usado para calcular o frete")},
        {"EditRNTRC", QStringLiteral("rodo/RNTRC - registro na ANTT: 8 digitos ou o literal ISENTO; obrigatorio no 57")},
        {"MemoXObs", QStringLiteral("compl/xObs - observacoes gerais do CT-e\r\nCtrl + Enter quebra a linha")},
        {"EditVTotTrib", QStringLiteral("imp/vTotTrib - valor total dos tributos (Lei da Transparencia)")},
        {"EditVTotDFe", QStringLiteral("imp/vTotDFe - valor total do documento fiscal")},
        {"MemoInfAdFisco", QStringLiteral("imp/infAdFisco - informacoes de interesse do Fisco\r\nCtrl + Enter quebra a linha")},
        {"ComboBoxIndIEToma", QStringLiteral("indIEToma - 1 contribuinte do ICMS, 2 contribuinte isento, 9 nao contribuinte")},
        {"EditTomaISUF", QStringLiteral("SUFRAMA do tomador - NAO vai ao XML: nem o toma4 do 57 nem o toma do 67 tem a tag ISUF; so o destinatario tem")},
        {"EditDestISUF", QStringLiteral("dest/ISUF - inscricao na SUFRAMA; o unico ISUF que o CT-e tem")},
        {"EditVTPrest", QStringLiteral("vPrest/vTPrest - valor total da prestacao do servico")},
        {"EditVRec", QStringLiteral("vPrest/vRec - valor a receber; deixado zerado, herda o total da prestacao")},
        {"EditCompXNome", QStringLiteral("Comp/xNome - nome do componente do valor da prestacao (ex.: FRETE VALOR, PEDAGIO)")},
        {"EditCompVComp", QStringLiteral("Comp/vComp - valor do componente")},
        {"ComboBoxICMSCST", QStringLiteral("CST do ICMS - escolhe o grupo do XML: ICMS00, ICMS20, ICMS45, ICMS60, ICMS90, ICMSOutraUF ou ICMSSN; os tres ultimos emitem CST 90")},
        {"EditICMSPRedBC", QStringLiteral("pRedBC - percentual de reducao da base de calculo (grupos 20 e 90)")},
        {"EditICMSVBC", QStringLiteral("vBC - base de calculo do ICMS")},
        {"EditICMSPICMS", QStringLiteral("pICMS - aliquota do ICMS (%)")},
        {"EditICMSVICMS", QStringLiteral("vICMS - valor do ICMS")},
        {"EditICMSVCred", QStringLiteral("vCred - credito outorgado ou presumido (grupos 60 e 90)")},
        {"EditICMSVBCSTRet", QStringLiteral("vBCSTRet - base de calculo do ICMS ST retido (grupo 60)")},
        {"EditICMSPICMSSTRet", QStringLiteral("pICMSSTRet - aliquota do ICMS ST (%) (grupo 60)")},
        {"EditICMSVICMSSTRet", QStringLiteral("vICMSSTRet - valor do ICMS ST retido (grupo 60)")},
        {"EditICMSVICMSDeson", QStringLiteral("vICMSDeson - valor do ICMS desonerado")},
        {"EditICMSCBenef", QStringLiteral("cBenef - codigo do beneficio fiscal na UF; 8 a 10 caracteres, e menos de 8 e recusado na emissao")},
        {"EditDifVBCUFFim", QStringLiteral("ICMSUFFim/vBCUFFim - base de calculo do ICMS na UF de termino")},
        {"EditDifPFCPUFFim", QStringLiteral("ICMSUFFim/pFCPUFFim - aliquota do FCP na UF de termino (%)")},
        {"EditDifPICMSUFFim", QStringLiteral("ICMSUFFim/pICMSUFFim - aliquota interna da UF de termino (%)")},
        {"EditDifPICMSInter", QStringLiteral("ICMSUFFim/pICMSInter - aliquota interestadual (%)")},
        {"EditDifVFCPUFFim", QStringLiteral("ICMSUFFim/vFCPUFFim - valor do FCP devido a UF de termino")},
        {"EditDifVICMSUFFim", QStringLiteral("ICMSUFFim/vICMSUFFim - valor do ICMS devido a UF de termino")},
        {"EditDifVICMSUFIni", QStringLiteral("ICMSUFFim/vICMSUFIni - valor do ICMS devido a UF de inicio")},
        {"ComboBoxIBSCBSCST", QStringLiteral("IBSCBS/CST - CST do IBS e da CBS, tres digitos; em branco o grupo IBSCBS inteiro nao sai")},
        {"EditIBSCBSVBC", QStringLiteral("gIBSCBS/vBC - base de calculo do IBS e da CBS")},
        {"EditIBSCBSPIBSUF", QStringLiteral("gIBSUF/pIBS - aliquota do IBS da UF (%)")},
        {"EditIBSCBSPRedIBS", QStringLiteral("gRed/pRedAliq - percentual de reducao do IBS; vale para a UF E para o municipio")},
        {"EditIBSCBSPAliqEfetIBSUF", QStringLiteral("gIBSUF/gRed/pAliqEfet - aliquota efetiva do IBS da UF (%)")},
        {"EditIBSCBSVIBSUF", QStringLiteral("gIBSUF/vIBS - valor do IBS da UF")},
        {"EditIBSCBSPIBSMun", QStringLiteral("gIBSMun/pIBS - aliquota do IBS do municipio (%)")},
        {"EditIBSCBSPAliqEfetIBSMun", QStringLiteral("gIBSMun/gRed/pAliqEfet - aliquota efetiva do IBS do municipio (%)")},
        {"EditIBSCBSVIBSMun", QStringLiteral("gIBSMun/vIBS - valor do IBS do municipio")},
        {"EditIBSCBSVIBS", QStringLiteral("gIBSCBS/vIBS - total do IBS: UF mais municipio")},
        {"EditIBSCBSPCBS", QStringLiteral("gCBS/pCBS - aliquota da CBS (%)")},
        {"EditIBSCBSPRedCBS", QStringLiteral("gCBS/gRed/pRedAliq - percentual de reducao da aliquota da CBS")},
        {"EditIBSCBSPAliqEfetCBS", QStringLiteral("gCBS/gRed/pAliqEfet - aliquota efetiva da CBS (%)")},
        {"EditIBSCBSVCBS", QStringLiteral("gCBS/vCBS - valor da CBS")},
        {"EditXDescServ", QStringLiteral("infServico/xDescServ - descricao do servico prestado; obrigatoria no 67 e limitada a 30 caracteres")},
        {"EditServQCarga", QStringLiteral("infServico/infQ/qCarga - quantidade de passageiros; zero e resposta valida e o grupo nao sai")},
        {"ComboBoxRodoOSRegistro", QStringLiteral("nao e campo do leiaute: escolhe qual registro sai no rodoOS, porque TAF e registro estadual sao um choice e so um dos dois pode ir")},
        {"EditTAF", QStringLiteral("rodoOS/TAF - Termo de Autorizacao de Fretamento da ANTT; exatos 12 digitos")},
        {"EditNroRegEstadual", QStringLiteral("rodoOS/NroRegEstadual - registro estadual da empresa; exatos 25 digitos")},
        {"EditVeicPlaca", QStringLiteral("rodoOS/veic/placa - sem a placa o grupo veic inteiro nao sai")},
        {"EditVeicRenavam", QStringLiteral("rodoOS/veic/RENAVAM - RENAVAM do veiculo")},
        {"ComboBoxVeicUF", QStringLiteral("rodoOS/veic/UF - UF de licenciamento do veiculo")},
        {"ComboBoxTpFretamento", QStringLiteral("infFretamento/tpFretamento - Nao informar, Eventual ou Continuo; Nao informar apaga o grupo infFretamento")},
        {"dtpDhViagem", QStringLiteral("infFretamento/dhViagem - data da viagem; so vai ao XML no fretamento EVENTUAL")},
        {"dtpHoraDhViagem", QStringLiteral("infFretamento/dhViagem - hora da viagem; compoe a mesma tag da data")},
        {"EditVCarga", QStringLiteral("infCarga/vCarga - valor total da carga transportada")},
        {"EditProPred", QStringLiteral("infCarga/proPred - produto predominante da carga")},
        {"EditXOutCat", QStringLiteral("infCarga/xOutCat - outras caracteristicas da carga")},
        {"EditVCargaAverb", QStringLiteral("infCarga/vCargaAverb - valor da carga para efeito de averbacao")},
        {"ComboBoxCUnid", QStringLiteral("infQ/cUnid - unidade de medida: M3, KG, TON, UNIDADE, LITROS ou MMBTU")},
        {"EditTpMed", QStringLiteral("infQ/tpMed - tipo da medida (ex.: PESO BRUTO, PESO CUBADO, VOLUME)")},
        {"EditQCarga", QStringLiteral("infQ/qCarga - quantidade na unidade escolhida")},
        {"EditDocChave", QStringLiteral("infNFe/chave - chave de acesso da NF-e transportada (44 digitos)")},
        {"EditDocPIN", QStringLiteral("infNFe/PIN - PIN da SUFRAMA, de 2 a 9 digitos; opcional")},
        {"dtpDocDPrev", QStringLiteral("infNFe/dPrev - data prevista de entrega; opcional, vazio nao vai ao XML")},
        {"EditDocAntCNPJCPF", QStringLiteral("emiDocAnt/CNPJ ou CPF - emitente do documento anterior; e ele que agrupa os documentos no XML")},
        {"EditDocAntIE", QStringLiteral("emiDocAnt/IE - inscricao estadual do emitente do documento anterior")},
        {"ComboBoxDocAntUF", QStringLiteral("emiDocAnt/UF - UF do emitente do documento anterior")},
        {"EditDocAntXNome", QStringLiteral("emiDocAnt/xNome - razao social ou nome do emitente do documento anterior")},
        {"RadioGroupDocAntTipo", QStringLiteral("idDocAnt e um choice: papel (idDocAntPap) OU eletronico (idDocAntEle); os dois no mesmo documento seriam XML invalido")},
        {"ComboBoxDocAntTpDoc", QStringLiteral("idDocAntPap/tpDoc - tipo do documento em papel; na versao 4.00 so valem os codigos 07 a 13")},
        {"EditDocAntSerie", QStringLiteral("idDocAntPap/serie - serie do documento anterior em papel")},
        {"EditDocAntSubser", QStringLiteral("idDocAntPap/subser - subserie do documento anterior em papel")},
        {"EditDocAntNDoc", QStringLiteral("idDocAntPap/nDoc - numero do documento anterior em papel")},
        {"dtpDocAntDEmi", QStringLiteral("idDocAntPap/dEmi - data de emissao do documento anterior em papel")},
        {"EditDocAntChCTe", QStringLiteral("idDocAntEle/chCTe - chave de acesso do CT-e anterior (44 digitos); na versao 4.00 a tag e chCTe, nao chave")},
    };
    // findChild searches the whole tree below the view, so fields inside tabs and group boxes are
    // found too. Asking for QWidget lets the same line serve edits, combos, memos and date fields.
    // A name with no widget returns null and is skipped without any warning, so after renaming a
    // widget its entry here has to be renamed as well.
    for (const auto& [nome, dica] : fixas)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(nome))) w->setToolTip(dica);

    // One row per participant, crossed below with the 13 field templates. A new participant needs
    // just a row here, as long as its widgets are named as MontaParte names them.
    const TCaminhoParte partes[] = {
        {"Toma", "toma4", "enderToma", "tomador"},      {"Rem", "rem", "enderReme", "remetente"},
        {"Dest", "dest", "enderDest", "destinatario"}, {"Exp", "exped", "enderExped", "expedidor"},
        {"Rec", "receb", "enderReceb", "recebedor"},
    };
    // Controle, se o caminho é o da identificação (senão o do endereço), descrição.
    const QList<std::tuple<const char*, bool, const char*>> campos = {
        {"EditXCNPJCPF", true, "/CNPJ ou CPF - documento"}, {"EditXIE", true, "/IE - inscricao estadual"},
        {"EditXXNome", true, "/xNome - razao social ou nome"}, {"EditXXFant", true, "/xFant - nome fantasia"},
        {"EditXXLgr", false, "/xLgr - logradouro"},          {"EditXNro", false, "/nro - numero do endereco"},
        {"EditXXBairro", false, "/xBairro - bairro"},        {"EditXCEP", false, "/CEP - CEP"},
        {"EditXXCpl", false, "/xCpl - complemento do endereco"}, {"ComboBoxXUF", false, "/UF - UF"},
        {"ComboBoxXXMun", false, "/xMun e cMun - municipio"}, {"EditXFone", true, "/fone - telefone"},
        {"EditXEmail", true, "/email - e-mail"},
    };
    // Tries 5 x 13 = 65 names. MontaParte creates the fantasia field for tomador and remetente
    // alone, so EditDestXFant, EditExpXFant and EditRecXFant find nothing and are passed over. The
    // boolean picks the group: true takes Ide, false takes Ender. For Rem, the template EditXXLgr
    // (false) becomes EditRemXLgr and its hint reads "enderReme/xLgr - logradouro do remetente".
    for (const TCaminhoParte& p : partes)
        for (const auto& [modelo, ide, descricao] : campos) {
            // A fresh copy on each round, because replace changes the string in place and the
            // template has to stay whole for the next participant.
            QString nome = QString::fromLatin1(modelo);
            // O "X" logo depois de Edit/ComboBox é o lugar do infixo da parte.
            const int i = nome.startsWith(QLatin1String("ComboBox")) ? 8 : 4;
            // Replaces exactly one character, at the position right after the prefix, so an X that
            // belongs to the field name survives: EditXXNome becomes EditRemXNome and
            // ComboBoxXXMun becomes ComboBoxDestXMun. Replacing by the text "X" would swap both. A
            // template with a prefix other than ComboBox is taken as having four letters, so a new
            // kind of widget needs its own length in the line above.
            nome.replace(i, 1, QString::fromLatin1(p.Infixo));
            if (auto* w = findChild<QWidget*>(nome))
                w->setToolTip(QString::fromLatin1(ide ? p.Ide : p.Ender) + QString::fromLatin1(descricao) +
                              QStringLiteral(" do ") + QString::fromLatin1(p.Palavra));
        }
    // Documents whose hint says more than the template can. EditExpCNPJCPF first receives
    // "exped/CNPJ ou CPF - documento do expedidor" in the loop above, and here gets the text that
    // also warns that a blank document leaves the whole group out.
    const QList<std::pair<const char*, QString>> excecoes = {
        {"EditTomaCNPJCPF", QStringLiteral("toma4/CNPJ ou CPF - documento do tomador do servico")},
        {"EditExpCNPJCPF", QStringLiteral("exped/CNPJ ou CPF - documento do expedidor; em branco o grupo inteiro nao sai")},
        {"EditRecCNPJCPF", QStringLiteral("receb/CNPJ ou CPF - documento do recebedor; em branco o grupo inteiro nao sai")},
    };
    // Has to come after the loop by participant: setToolTip replaces the whole text, so in the
    // opposite order the composed hint would win and the extra rule would be lost.
    for (const auto& [nome, dica] : excecoes)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(nome))) w->setToolTip(dica);

    // The tables above have no text for CFOP or cClassTrib; these two calls stand after them, so
    // nothing in the tables can overwrite what they set.
    AtualizaHintCFOP();
    AtualizaHintCClassTrib();
    // Takes the whole view instead of one field and comes last, when the texts from the tables are
    // already on the widgets. Keep new table passes above it.
    AtivaHints(this);
}
